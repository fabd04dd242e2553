// The programs on a real terminal (tmux): the picture read back cell by cell
// against the model, keys sent as a terminal sends them, the terminal modes
// before and after every way out, resizing and suspending.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "advert/advert.hpp"
#include "console/console.hpp"
#include "console/cp437.hpp"
#include "console/testing.hpp"
#include "harness.hpp"
#include "known_picture.hpp"
#include "tmux_pane.hpp"

namespace terminal_test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string kKeyecho = KEYECHO_PATH;
const std::string kMainos = MAINOS_PATH;

template <typename Draw>
con::Screen modelOf(Draw draw) {
    con::ScriptedTerminal term;
    con::Console console(term);
    try {
        draw(console);
    } catch (const con::ProgramEnded&) {
    }
    return console.screen();
}

// Empty when the pane shows the screen cell for cell (glyphs in their
// colours and blink, blanks in their background); else the first difference.
std::string difference(const PaneGrid& grid, const con::Screen& screen) {
    const std::optional<Mismatch> m = firstMismatch(grid, screen);
    return m ? m->what : "";
}

bool shows(const TmuxPane& pane, const con::Screen& screen, std::string* why = nullptr) {
    const std::string d = difference(pane.capture(), screen);
    if (why) *why = d;
    return d.empty();
}

void expectShows(const TmuxPane& pane, const con::Screen& screen) {
    std::string why;
    EXPECT_TRUE(TmuxPane::waitFor([&] { return shows(pane, screen, &why); })) << why << "\n" << pane.text();
}

const con::Screen& knownPicture() {
    static const con::Screen screen = modelOf(drawKnownPicture);
    return screen;
}

class Picture : public ::testing::TestWithParam<std::string> {};

// Every glyph, colour and blink reaches the terminal, in both colour depths;
// 'q' ends the program with the picture, the cursor and the modes as they
// should be.
TEST_P(Picture, TextPictureThenNormalEnd) {
    Scratch s;
    TmuxPane pane(80, 25, recordingScript(s, kKeyecho, GetParam()));
    expectShows(pane, knownPicture());
    EXPECT_FALSE(pane.cursor().shown) << "no cursor while waiting for a key";
    pane.sendKeys({"q"});
    EXPECT_EQ(exitStatus(s), 0);
    EXPECT_EQ(slurp(s.dir / "before"), slurp(s.dir / "after"));
    expectShows(pane, knownPicture());
    const Cursor c = pane.cursor();
    EXPECT_TRUE(c.shown);
    EXPECT_EQ(c.row, 20);
    EXPECT_EQ(c.col, 7);
}

INSTANTIATE_TEST_SUITE_P(ColourDepths, Picture, ::testing::Values("", "COLORTERM=truecolor"),
                         [](const auto& info) { return info.param.empty() ? "basic" : "truecolor"; });

TEST(Terminal, GraphicsCellsAreTwoColumnsWide) {
    Scratch s;
    TmuxPane pane(80, 25, recordingScript(s, kKeyecho + " graphics"));
    expectShows(pane, modelOf(drawGraphicsPicture));
    pane.sendKeys({"q"});
    EXPECT_EQ(exitStatus(s), 0);
    EXPECT_EQ(pane.cursor().col, 19) << "cursor on the left half of column 10";
}

std::vector<std::string> echoedKeys(const TmuxPane& pane) {
    std::vector<std::string> keys;
    std::istringstream lines(pane.text());
    for (std::string line; std::getline(lines, line);) {
        while (!line.empty() && line.back() == ' ') line.pop_back();
        const std::size_t at = line.find("key");
        if (at != std::string::npos) keys.push_back(line.substr(at + 3));
    }
    return keys;
}

TEST(Terminal, KeysArriveAsPcKeyTexts) {
    const std::vector<std::pair<std::string, std::string>> table = {
        {"Up", " 00 48"},    {"Down", " 00 50"},  {"Left", " 00 4b"},  {"Right", " 00 4d"},
        {"Home", " 00 47"},  {"End", " 00 4f"},   {"PPage", " 00 49"}, {"NPage", " 00 51"},
        {"IC", " 00 52"},    {"DC", " 00 53"},    {"F1", " 00 3b"},    {"F5", " 00 3f"},
        {"F10", " 00 44"},   {"C-Up", " 00 48"},  {"Escape", " 1b"},   {"Enter", " 0d"},
        {"BSpace", " 08"},   {"7", " 37"},
    };
    Scratch s;
    TmuxPane pane(80, 25, recordingScript(s, kKeyecho));
    expectShows(pane, knownPicture());
    std::vector<std::string> expected;
    for (const auto& [name, hex] : table) {
        pane.sendKeys({name});
        expected.push_back(hex);
        // One at a time, so that Esc stands alone.
        ASSERT_TRUE(TmuxPane::waitFor([&] { return echoedKeys(pane).size() == expected.size(); }))
            << name << "\n" << pane.text();
    }
    pane.sendLiteral("\xc3\xa4");  // a-umlaut typed as UTF-8
    expected.push_back(" 84");
    EXPECT_TRUE(TmuxPane::waitFor([&] { return echoedKeys(pane) == expected; })) << pane.text();
    pane.sendKeys({"q"});
    EXPECT_EQ(exitStatus(s), 0);
}

// Alt+[ and Alt+O send ESC [ and ESC O, which start sequences that never
// end: after the lone-Esc time the keys typed later are keys again.
TEST(Terminal, AnUnfinishedEscapeSequenceDoesNotEatLaterKeys) {
    Scratch s;
    TmuxPane pane(80, 25, recordingScript(s, kKeyecho));
    expectShows(pane, knownPicture());
    std::vector<std::string> expected;
    for (const char* start : {"\x1b[", "\x1bO"}) {
        SCOPED_TRACE(start + 1);
        pane.sendLiteral(start);
        std::this_thread::sleep_for(300ms);
        pane.sendLiteral("12");
        expected.insert(expected.end(), {" 31", " 32"});
        EXPECT_TRUE(TmuxPane::waitFor([&] { return echoedKeys(pane) == expected; })) << pane.text();
    }
    pane.sendKeys({"q"});
    EXPECT_EQ(exitStatus(s), 0);
}

// The keyboard queue has a bound: megabytes of keys pasted at once cost the
// program no more memory than a few keys do.
TEST(Terminal, AFloodOfKeysKeepsMemoryBounded) {
    auto peakKib = [](pid_t pid) {
        std::istringstream status(slurp("/proc/" + std::to_string(pid) + "/status"));
        for (std::string line; std::getline(status, line);)
            if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
        return -1L;
    };
    Scratch s;
    // AddressSanitizer would keep the memory freed meanwhile in quarantine.
    TmuxPane pane(80, 25, recordingScript(s, kKeyecho, "ASAN_OPTIONS=quarantine_size_mb=0"));
    expectShows(pane, knownPicture());
    const pid_t program = programPid(s);
    const long before = peakKib(program);
    pane.paste(std::string(8 << 20, 'a'));
    ASSERT_TRUE(TmuxPane::waitFor([&] { return echoedKeys(pane).size() > 10; })) << pane.text();
    std::this_thread::sleep_for(2s);
    const long after = peakKib(program);
    EXPECT_LT(after - before, 16 * 1024) << "KiB of peak memory grown by 8 MB of keys: " << before << " -> " << after;
    RecordProperty("peak_kib_before", static_cast<int>(before));
    RecordProperty("peak_kib_after", static_cast<int>(after));
    kill(program, SIGTERM);
    EXPECT_EQ(exitStatus(s), 128 + SIGTERM);
}

TEST(Terminal, KeysTypedWhileBusyKeepTheirOrder) {
    Scratch s;
    TmuxPane pane(80, 25, recordingScript(s, kKeyecho + " busy"));
    ASSERT_TRUE(TmuxPane::waitFor([&] { return shows(pane, knownPicture()); }));
    pane.sendLiteral("abc");
    pane.sendKeys({"Down", "d"});
    const std::vector<std::string> expected = {" 61", " 62", " 63", " 00 50", " 64"};
    EXPECT_TRUE(TmuxPane::waitFor([&] { return echoedKeys(pane) == expected; })) << pane.text();
    pane.sendKeys({"q"});
    EXPECT_EQ(exitStatus(s), 0);
}

// The environment that stops the time of day at 12:00:00.00 UTC (a replay at
// a fixed time of day), every other clock running on.
std::string frozenTimeOfDay() {
    return "TZ=UTC LD_PRELOAD=" + shellQuote(FROZEN_CLOCK_PATH) + " ASAN_OPTIONS=verify_asan_link_order=0";
}

// With the time of day standing still, tones and the lone Esc still end in
// real time.
TEST(Terminal, WaitsEndInRealTimeWhenTheTimeOfDayStandsStill) {
    Scratch s;
    TmuxPane pane(80, 25, recordingScript(s, kKeyecho + " busy", frozenTimeOfDay()));
    ASSERT_TRUE(TmuxPane::waitFor([&] { return shows(pane, knownPicture()); }));
    pane.sendKeys({"a"});
    EXPECT_TRUE(TmuxPane::waitFor([&] { return echoedKeys(pane) == std::vector<std::string>{" 61"}; }))
        << pane.text();
    pane.sendKeys({"Escape"});
    const std::vector<std::string> expected = {" 61", " 1b"};
    EXPECT_TRUE(TmuxPane::waitFor([&] { return echoedKeys(pane) == expected; })) << pane.text();
    pane.sendKeys({"q"});
    EXPECT_EQ(exitStatus(s), 0);
}

// The stopped time of day is the one the program seeds from: mainos then
// draws the model's picture for 12:00:00.00, every run.
TEST(Terminal, AdvertSeedsFromTheStoppedTimeOfDay) {
    const con::Screen model = modelOf([](con::Console& console) {
        static_cast<con::ScriptedTerminal&>(console.terminal()).setTimeOfDay({12, 0, 0, 0});
        con::Rng rng;
        advert::showAdvert(console, rng);
    });
    Scratch s;
    TmuxPane pane(80, 25, recordingScript(s, kMainos, frozenTimeOfDay()));
    EXPECT_EQ(exitStatus(s), 0);
    expectShows(pane, model);
}

// Killed by a signal, the program still leaves the terminal as it found it:
// modes, colours, a shown cursor where the console's cursor stood. Every
// signal whose default action ends a process does so.
TEST(Terminal, SignalsRestoreTheTerminal) {
    for (const int sig : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGPIPE, SIGUSR1, SIGUSR2, SIGALRM, SIGRTMIN + 2}) {
        SCOPED_TRACE(strsignal(sig));
        Scratch s;
        TmuxPane pane(80, 25, recordingScript(s, kKeyecho));
        expectShows(pane, knownPicture());
        if (sig == SIGINT)
            pane.sendKeys({"C-c"});
        else
            kill(programPid(s), sig);
        EXPECT_EQ(exitStatus(s), 128 + sig);
        EXPECT_EQ(slurp(s.dir / "before"), slurp(s.dir / "after"));
        const Cursor c = pane.cursor();
        EXPECT_TRUE(c.shown);
        EXPECT_EQ(c.row, 20);
        EXPECT_EQ(c.col, 7);
    }
}

// A crash signal gives the terminal back from its handler (modes, colours, a
// shown cursor) and the process still dies by it. The sanitizers' own
// handlers are off, so the signal reaches the program's.
TEST(Terminal, CrashSignalsRestoreTheTerminalAndStillKill) {
    const std::string noSanitizerHandlers =
        "ASAN_OPTIONS=handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:handle_abort=0";
    for (const int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) {
        SCOPED_TRACE(strsignal(sig));
        Scratch s;
        TmuxPane pane(80, 25, recordingScript(s, kKeyecho, noSanitizerHandlers));
        expectShows(pane, knownPicture());
        kill(programPid(s), sig);
        EXPECT_EQ(exitStatus(s), 128 + sig);
        EXPECT_EQ(slurp(s.dir / "before"), slurp(s.dir / "after"));
        EXPECT_TRUE(pane.cursor().shown);
    }
}

// While the terminal does not read (its emulator stopped), the program's
// frames cannot be written; one SIGTERM still ends it, with the modes given
// back.
TEST(Terminal, ATerminalThatStopsReadingDoesNotHoldOffSigterm) {
    Scratch s;
    TmuxPane pane(80, 25, recordingScript(s, kKeyecho + " flood"));
    ASSERT_TRUE(TmuxPane::waitFor([&] { return pane.text().find("line ") != std::string::npos; })) << pane.text();
    const pid_t program = programPid(s);
    const pid_t server = pane.serverPid();
    kill(server, SIGSTOP);
    // Long enough for the frames to fill what the terminal buffers.
    std::this_thread::sleep_for(1500ms);
    kill(program, SIGTERM);
    const bool ended = TmuxPane::waitFor([&] { return kill(program, 0) != 0; }, 3000ms);
    kill(server, SIGCONT);
    EXPECT_TRUE(ended) << "still running 3 s after SIGTERM";
    EXPECT_EQ(exitStatus(s), 128 + SIGTERM);
    EXPECT_EQ(slurp(s.dir / "before"), slurp(s.dir / "after"));
}

TEST(Terminal, ErrorsGiveTheTerminalBackAndSayWhy) {
    const std::pair<const char*, const char*> table[] = {
        {"fail", "keyecho: failed on purpose\n"},
        {"throw", "keyecho: thrown on purpose\n"},
    };
    for (const auto& [mode, message] : table) {
        SCOPED_TRACE(mode);
        Scratch s;
        TmuxPane pane(80, 25, recordingScript(s, kKeyecho + " " + mode));
        expectShows(pane, knownPicture());
        pane.sendKeys({"x"});
        EXPECT_EQ(exitStatus(s), 1);
        EXPECT_EQ(slurp(s.dir / "stderr"), message);
        EXPECT_EQ(slurp(s.dir / "before"), slurp(s.dir / "after"));
        EXPECT_TRUE(pane.cursor().shown);
    }
}

// Waiting for a key blocks in poll(2): a second of waiting costs next to no
// CPU time.
TEST(Terminal, WaitingForAKeyUsesNoCpu) {
    Scratch s;
    TmuxPane pane(80, 25, recordingScript(s, kKeyecho));
    expectShows(pane, knownPicture());
    const pid_t pid = programPid(s);
    const long before = cpuTicks(pid);
    std::this_thread::sleep_for(1s);
    EXPECT_LE(cpuTicks(pid) - before, 2) << "clock ticks of CPU in one second of waiting";
    pane.sendKeys({"q"});
    EXPECT_EQ(exitStatus(s), 0);
}

TEST(Terminal, SmallWindowGetsANoticeUntilItIsLargeEnough) {
    Scratch s;
    TmuxPane pane(80, 25, recordingScript(s, kKeyecho));
    expectShows(pane, knownPicture());
    pane.resize(70, 20);
    EXPECT_TRUE(TmuxPane::waitFor([&] { return pane.text().find("keyecho tarvitsee 80 x 25") != std::string::npos; }))
        << pane.text();
    pane.resize(80, 25);
    expectShows(pane, knownPicture());
    pane.sendKeys({"x"});
    EXPECT_TRUE(TmuxPane::waitFor([&] { return echoedKeys(pane) == std::vector<std::string>{" 78"}; }))
        << "still reading keys after the wait\n" << pane.text();
    pane.sendKeys({"q"});
    EXPECT_EQ(exitStatus(s), 0);
}

// The known picture writes on row 25, so a window of 24 rows is too small for
// it: the notice names 80 x 25 and 80 x 24, a key typed under it is dropped,
// and at 25 rows the picture is back and keys count again.
TEST(Terminal, RowTwentyFiveInUseNeedsTwentyFiveRowsAndKeysUnderTheNoticeAreDropped) {
    Scratch s;
    TmuxPane pane(80, 25, recordingScript(s, kKeyecho));
    expectShows(pane, knownPicture());
    pane.resize(80, 24);
    EXPECT_TRUE(TmuxPane::waitFor([&] {
        const std::string text = pane.text();
        return text.find("keyecho tarvitsee 80 x 25 merkin ikkunan (nyt 80 x 24). Lopetus: Ctrl-C.") !=
                   std::string::npos &&
               text.find("keyecho needs a window of 80 x 25 characters (now 80 x 24). To quit: Ctrl-C.") !=
                   std::string::npos;
    })) << pane.text();
    pane.sendKeys({"x"});
    std::this_thread::sleep_for(300ms);
    pane.resize(80, 25);
    expectShows(pane, knownPicture());
    pane.sendKeys({"y"});
    EXPECT_TRUE(TmuxPane::waitFor([&] { return echoedKeys(pane) == std::vector<std::string>{" 79"}; }))
        << "only the key typed after the notice\n" << pane.text();
    pane.sendKeys({"q"});
    EXPECT_EQ(exitStatus(s), 0);
}

TEST(Terminal, CtrlZSuspendsWithTheTerminalGivenBackAndFgRedraws) {
    Scratch s;
    const std::string d = s.dir.string();
    TmuxPane pane(80, 25, "bash --norc --noprofile -i");
    // The status is written by a shell of the same job, which stops and goes on with it.
    pane.sendLiteral("stty -g > " + d + "/before; sh -c " + shellQuote(kKeyecho + "; echo $? > " + d + "/rc"));
    pane.sendKeys({"Enter"});
    expectShows(pane, knownPicture());
    pane.sendKeys({"C-z"});
    ASSERT_TRUE(TmuxPane::waitFor([&] { return pane.text().find("Stopped") != std::string::npos; })) << pane.text();
    pane.sendLiteral("stty -g > " + d + "/stopped; fg");
    pane.sendKeys({"Enter"});
    ASSERT_TRUE(TmuxPane::waitFor([&] { return !slurp(s.dir / "stopped").empty(); }));
    EXPECT_EQ(slurp(s.dir / "before"), slurp(s.dir / "stopped"));
    expectShows(pane, knownPicture());
    pane.sendKeys({"q"});
    EXPECT_TRUE(TmuxPane::waitFor([&] { return fs::exists(s.dir / "rc") && slurp(s.dir / "rc") == "0\n"; }));
}

TEST(Terminal, WithoutATerminalTheProgramSaysSoAndEnds) {
    Scratch s;
    const std::string err = (s.dir / "err").string();
    const int status = std::system((shellQuote(kKeyecho) + " </dev/null >/dev/null 2>" + shellQuote(err)).c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
    EXPECT_EQ(slurp(err), "keyecho: needs a terminal on stdin and stdout\n");
}

}  // namespace
}  // namespace terminal_test

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // tmux wants to know what terminal its client is; CI may have none.
    setenv("TERM", "xterm-256color", 0);
    return RUN_ALL_TESTS();
}
