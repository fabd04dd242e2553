// The console operations over the in-memory terminal: rounding of real
// arguments, keys, line input with its item rules, tone timing, waiting for a
// key, when the terminal is drawn, ports, commands and the end of a run.
#include "console/console.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "console/keys.hpp"
#include "console/testing.hpp"

namespace {

struct ConsoleTest : testing::Test {
    con::ScriptedTerminal term;
    con::Console con{term};

    const con::Screen& screen() const { return con.screen(); }
    std::string row(int r) const {
        std::string text = con::rowText(con.screen(), r);
        return text.substr(0, text.find_last_not_of(' ') + 1);
    }
};

TEST_F(ConsoleTest, RealArgumentsAreRoundedToEvenThenPulledIntoRange) {
    con.locate(2.5, 3.5);
    EXPECT_EQ(screen().cursorRow(), 2);
    EXPECT_EQ(screen().cursorCol(), 4);
    con.locate(25.6, 1e9);
    EXPECT_EQ(screen().cursorRow(), 25);
    EXPECT_EQ(screen().cursorCol(), 80);
    con.setColor(20.4, 8.5);
    EXPECT_EQ(screen().foreground(), 20);
    EXPECT_EQ(screen().background(), 8);
    con.setColor(-1e9, 1e9);
    EXPECT_EQ(screen().foreground(), 0);
    EXPECT_EQ(screen().background(), 15);
}

// Whole arguments, given as integers or as reals, land on the same cursor and
// colours, out of range ones included.
TEST_F(ConsoleTest, WholeArgumentsAsIntegersOrRealsGiveTheSameResult) {
    const long long values[] = {-5000000000LL, -40000, -32769, -32768, -1, 0, 1, 7, 8, 15, 16, 24, 25,
                                26, 31, 32, 79, 80, 81, 32767, 32768, 40000, 5000000000LL};
    for (const long long a : values)
        for (const long long b : {0LL, 3LL, 31LL, 80LL, 40000LL, -40000LL}) {
            SCOPED_TRACE(std::to_string(a) + ", " + std::to_string(b));
            con::ScriptedTerminal otherTerm;
            con::Console reals(otherTerm);
            con.locate(a, b);
            reals.locate(static_cast<double>(a), static_cast<double>(b));
            EXPECT_EQ(screen().cursorRow(), reals.screen().cursorRow());
            EXPECT_EQ(screen().cursorCol(), reals.screen().cursorCol());
            con.setColor(a, static_cast<short>(b));
            reals.setColor(static_cast<double>(a), static_cast<double>(static_cast<short>(b)));
            EXPECT_EQ(screen().foreground(), reals.screen().foreground());
            EXPECT_EQ(screen().background(), reals.screen().background());
        }
}

TEST_F(ConsoleTest, PollKeyReturnsAtOnceOneKeyPerCall) {
    EXPECT_EQ(con.pollKey(), "");
    EXPECT_EQ(term.now(), 0.0);
    term.typeAhead(con::keys::right);
    term.typeAhead("7");
    const std::string arrow = con.pollKey();
    ASSERT_EQ(arrow.size(), 2U);
    EXPECT_EQ(arrow[0], '\0');
    EXPECT_EQ(arrow[1], 'M');
    EXPECT_EQ(con.pollKey(), "7");
    EXPECT_EQ(con.pollKey(), "");
}

TEST_F(ConsoleTest, ReadKeyDrawsOnlyBeforeItWaits) {
    term.typeAhead("a");
    EXPECT_EQ(con.readKey(), "a");
    EXPECT_EQ(term.presents(), 0);
    term.script("b");
    EXPECT_EQ(con.readKey(), "b");
    EXPECT_EQ(term.presents(), 1);
    EXPECT_FALSE(term.lastCursorVisible());
    EXPECT_THROW(con.readKey(), con::ScriptExhausted);
}

TEST_F(ConsoleTest, PollKeyDrawsAtMostSixtyTimesASecond) {
    for (int i = 0; i < 1000; ++i) con.pollKey();
    EXPECT_EQ(term.presents(), 1);  // no time passed
    for (int i = 0; i < 40; ++i) {
        term.advance(0.005);
        for (int j = 0; j < 64; ++j) con.pollKey();
    }
    // 0.2 s of polling: one frame each 0.02 s, the first 1/60 s boundary
    // crossed every fourth step of the clock.
    EXPECT_EQ(term.presents(), 1 + 10);
}

// The keyboard itself is looked at once a millisecond at most, and only on
// every 64th poll, when the clock is read.
TEST_F(ConsoleTest, PollKeyLooksAtTheKeyboardAtMostOnceAMillisecond) {
    for (int i = 0; i < 63; ++i) con.pollKey();
    EXPECT_EQ(term.collects(), 0) << "the clock not read yet";
    con.pollKey();
    EXPECT_EQ(term.collects(), 1);
    for (int i = 0; i < 6400; ++i) con.pollKey();
    EXPECT_EQ(term.collects(), 1) << "no time passed";
    for (int i = 0; i < 10; ++i) {
        term.advance(0.0004);
        for (int j = 0; j < 64; ++j) con.pollKey();
    }
    EXPECT_EQ(term.collects(), 1 + 3) << "4 ms of polling at 0.4 ms a step";
}

TEST_F(ConsoleTest, InputLineShowsThePromptWithTheCursorAfterIt) {
    con.locate(3, 1);
    int colWhileTyping = 0;
    bool visibleWhileTyping = false;
    term.onPoll = [&](con::ScriptedTerminal& t, long n) {
        if (n == 2) {  // the first key is in: the prompt has been drawn
            colWhileTyping = screen().cursorCol();
            visibleWhileTyping = t.lastCursorVisible();
        }
    };
    term.scriptText("Ab\r");
    EXPECT_EQ(con.inputLine("NIMI:"), "Ab");
    EXPECT_EQ(colWhileTyping, 6);
    EXPECT_TRUE(visibleWhileTyping);
    EXPECT_EQ(row(3), "NIMI:Ab");
    EXPECT_EQ(screen().cursorRow(), 4);
    EXPECT_EQ(screen().cursorCol(), 1);

    term.script("x");
    con.readKey();
    EXPECT_FALSE(term.lastCursorVisible());  // hidden again after the input
}

TEST_F(ConsoleTest, InputLineItems) {
    struct Case {
        std::string typed;
        std::string item;
    };
    const std::vector<Case> cases = {
        {"  ab  ", "ab"},
        {"", ""},
        {"   ", ""},
        {"AbC dE", "AbC dE"},
        {"\"x, y\"", "x, y"},
        {"  \"  q \"  ", "  q "},
        {"\"open, quote", "open, quote"},
        {"abx\bc", "abc"},
        {"\b\ba", "a"},
        {"ab\b\b\bz", "z"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("typed \"" + c.typed + "\"");
        con::ScriptedTerminal t;
        con::Console k{t};
        t.scriptText(c.typed + "\r");
        EXPECT_EQ(k.inputLine("?"), c.item);
        EXPECT_EQ(con::rowText(k.screen(), 2).find_first_not_of(' '), std::string::npos)
            << "no Redo from start";
        EXPECT_TRUE(t.scriptDone());
    }
}

TEST_F(ConsoleTest, InputLineWithMoreThanOneItemIsAskedAgain) {
    const std::string rejected[] = {"a,b", "\"ab\"c", "x ,", ","};
    for (const std::string& typed : rejected) {
        SCOPED_TRACE("typed \"" + typed + "\"");
        con::ScriptedTerminal t;
        con::Console k{t};
        t.scriptText(typed + "\rok\r");
        EXPECT_EQ(k.inputLine("NIMI:"), "ok");
        const con::Screen& s = k.screen();
        EXPECT_EQ(con::rowText(s, 1).substr(0, 5 + typed.size() + 1), "NIMI:" + typed + " ");
        EXPECT_EQ(con::rowText(s, 2).substr(0, 16), "Redo from start ");
        EXPECT_EQ(con::rowText(s, 3).substr(0, 8), "NIMI:ok ");
        EXPECT_EQ(s.cursorRow(), 4);
        EXPECT_EQ(s.cursorCol(), 1);
    }
}

TEST_F(ConsoleTest, InputLineEditing) {
    // Backspace blanks the echo; keys without a character and control bytes
    // are ignored.
    term.script("a");
    term.script(con::keys::right);
    term.script("\x01");
    term.script(con::keys::backspace);
    term.script(con::keys::backspace);  // nothing left: the prompt stays
    term.scriptText("xy\r");
    EXPECT_EQ(con.inputLine("P>"), "xy");
    EXPECT_EQ(row(1), "P>xy");
}

// Backspace after a wrap goes back to the cell the byte was echoed in: on the
// row above, on the row above after a scroll moved it there, or still on row
// 25, which never scrolls while the echo goes on at row 24.
TEST(ConsoleInput, BackspaceOverTheWrap) {
    struct Pos {
        int row;
        int col;
    };
    struct Case {
        Pos start;
        Pos mark;       // a byte beside the typing that must survive it
        Pos markAfter;  // where the scrolls leave it
        int textRow;    // where "aZ" ends up, in columns 79 and 80
    };
    const Case cases[] = {
        {{5, 79}, {4, 80}, {4, 80}, 5},
        {{24, 79}, {23, 80}, {22, 80}, 23},
        {{25, 79}, {24, 80}, {22, 80}, 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "typed at (" << c.start.row << ", " << c.start.col << ")");
        con::ScriptedTerminal t;
        con::Console k{t};
        t.setShellOutput("mark", "m");
        k.locate(c.mark.row, c.mark.col);
        k.runCommand("mark");  // one byte, without ending the line
        k.locate(c.start.row, c.start.col);
        t.scriptText("abc\b\bZ\r");
        EXPECT_EQ(k.inputLine(""), "aZ");
        const con::Screen& s = k.screen();
        EXPECT_EQ(s.at(c.markAfter.row, c.markAfter.col).byte, 'm') << con::snapshot(s);
        EXPECT_EQ(con::rowText(s, c.textRow).substr(78), "aZ") << con::snapshot(s);
        EXPECT_EQ(s.at(24, 1).byte, ' ');  // where "c" was echoed after a scroll
        EXPECT_EQ(s.at(6, 1).byte, ' ');   // or after the plain wrap
    }
}

TEST_F(ConsoleTest, InputLineKeepsTheFirst255Bytes) {
    std::string typed;
    for (int i = 0; i < 300; ++i) typed += static_cast<char>('a' + i % 26);
    term.scriptText(typed + "\r");
    EXPECT_EQ(con.inputLine(""), typed.substr(0, 255));
    EXPECT_EQ(screen().cursorRow(), 5);  // 255 echoed bytes take 4 rows
}

TEST_F(ConsoleTest, ToneWaitsOnlyForTheToneBefore) {
    con.tone(440, 1);
    EXPECT_EQ(term.now(), 0.0);
    const long framesBefore = term.presents();
    con.tone(880, 1);
    EXPECT_NEAR(term.now(), 1 / 18.2, 1e-9);
    EXPECT_EQ(term.presents(), framesBefore + 1);  // drawn before the wait
    ASSERT_EQ(term.tones().size(), 2U);
    EXPECT_EQ(term.tones()[0].frequency, 440);
    EXPECT_EQ(term.tones()[0].startedAt, 0.0);
    EXPECT_NEAR(term.tones()[0].seconds, 1 / 18.2, 1e-9);
    EXPECT_NEAR(term.tones()[1].startedAt, 1 / 18.2, 1e-9);
}

TEST_F(ConsoleTest, SilenceFollowedByOutputIsNoPause) {
    con.tone(0, 24);
    con.printText("next");
    EXPECT_EQ(term.now(), 0.0);
    term.advance(2.0);  // the silence (1.32 s) is over by itself
    con.tone(100, 0.5);
    EXPECT_EQ(term.now(), 2.0);
    ASSERT_EQ(term.tones().size(), 2U);
    EXPECT_EQ(term.tones()[0].frequency, 0);
    EXPECT_NEAR(term.tones()[0].seconds, 24 / 18.2, 1e-9);
    EXPECT_NEAR(term.tones()[1].seconds, 0.5 / 18.2, 1e-9);  // ticks are not rounded
}

TEST_F(ConsoleTest, ToneFrequencies) {
    const std::pair<double, int> cases[] = {
        {440.5, 440}, {441.5, 442}, {0, 0},  {-50, 0},         {18, 0},
        {19, 37},     {37, 37},     {36.4, 37}, {1e9, 32767},
    };
    for (const auto& [asked, played] : cases) {
        con.tone(asked, 1);
        EXPECT_EQ(term.tones().back().frequency, played) << "asked " << asked;
    }
}

TEST_F(ConsoleTest, WaitForKeyNeedsANewKeyAndLeavesItQueued) {
    term.typeAhead("a");
    EXPECT_THROW(con.waitForKey(), con::ScriptExhausted);  // "a" does not wake it
    EXPECT_EQ(term.presents(), 1);

    term.script("b");
    con.waitForKey();
    EXPECT_EQ(term.queued(), 2U);
    EXPECT_EQ(con.pollKey(), "a");
    EXPECT_EQ(con.pollKey(), "b");
}

TEST_F(ConsoleTest, WritePortIsRecorded) {
    con.writePort(0x3F2, 0x1C);
    con.writePort(0x3F2, 0x0A);
    con.writePort(65535, 300);
    con.writePort(-4, -1);
    const std::vector<std::pair<int, int>> expected = {
        {0x3F2, 0x1C}, {0x3F2, 0x0A}, {65535, 255}, {0, 0}};
    EXPECT_EQ(term.ports(), expected);
}

TEST_F(ConsoleTest, RunCommandPrintsTheShellOutputFromTheCursor) {
    term.setShellOutput("echo", "one\r\ntwo\n3");
    con.locate(5, 3);
    con.printTextZone("");  // leaves the cursor mid-line, at column 15
    con.runCommand("echo");
    EXPECT_TRUE(term.lastCursorVisible());
    EXPECT_EQ(term.commands(), std::vector<std::string>{"echo"});
    EXPECT_EQ(row(5).substr(14), "one");
    EXPECT_EQ(row(6), "two");
    EXPECT_EQ(row(7), "3");
    EXPECT_EQ(screen().cursorRow(), 7);
    EXPECT_EQ(screen().cursorCol(), 2);

    con.runCommand("true");  // no output
    EXPECT_EQ(screen().cursorCol(), 2);
    term.script("k");
    con.readKey();
    EXPECT_FALSE(term.lastCursorVisible());
}

TEST_F(ConsoleTest, TheDirectoryListingIsNotHandedToTheShell) {
    for (int i = 0; i < 50; ++i) term.script(" ");
    con.runCommand("dir /w /p");
    EXPECT_TRUE(term.commands().empty());
}

TEST_F(ConsoleTest, EndingTheRun) {
    EXPECT_THROW(con.endProgram(), con::ProgramEnded);
    EXPECT_TRUE(term.ended());
    try {
        con.exitWithError("no file");
        FAIL() << "exitWithError returned";
    } catch (const con::ProgramFailed& failed) {
        EXPECT_EQ(failed.message, "no file");
    }
}

}  // namespace
