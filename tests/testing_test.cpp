// The in-memory terminal itself: the order keys arrive in, the fake clock,
// and the text form of a screen that failing tests print.
#include "console/testing.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Typed-ahead keys and delivered script keys share one queue, first in, first out. The script
// gives up a key only when blockForNewKey is called, so x, typed between two such calls, lands
// between b and c.
TEST(ScriptedTerminal, KeysArriveInOrderBehindTypeAhead) {
    con::ScriptedTerminal t;
    std::vector<long> polls;
    t.onPoll = [&](con::ScriptedTerminal&, long n) { polls.push_back(n); };
    t.typeAhead("a");
    t.scriptText("bc");
    EXPECT_EQ(t.takeQueuedKey(), "a");
    // The script still holds b and c here, yet taking a key does not draw on it: an empty string
    // means nothing is queued.
    EXPECT_EQ(t.takeQueuedKey(), "");
    t.blockForNewKey();
    t.typeAhead("x");
    t.blockForNewKey();
    EXPECT_EQ(t.queued(), 3U);
    EXPECT_TRUE(t.scriptDone());
    EXPECT_EQ(t.takeQueuedKey(), "b");
    EXPECT_EQ(t.takeQueuedKey(), "x");
    EXPECT_EQ(t.takeQueuedKey(), "c");
    EXPECT_THROW(t.blockForNewKey(), con::ScriptExhausted);
    // The five takeQueuedKey calls count as polls, numbered from 1, the one that found nothing
    // included; the blockForNewKey calls add none.
    EXPECT_EQ(polls, (std::vector<long>{1, 2, 3, 4, 5}));
}

TEST(ScriptedTerminal, ClockOnlyMovesForward) {
    con::ScriptedTerminal t;
    t.advance(2.0);
    // A wake-up time already past leaves the clock at 2.0 instead of turning it back.
    t.sleepUntil(1.0);
    EXPECT_EQ(t.now(), 2.0);
    t.sleepUntil(3.5);
    EXPECT_EQ(t.now(), 3.5);
    t.startTone(440, 0.25);
    ASSERT_EQ(t.tones().size(), 1U);
    EXPECT_EQ(t.tones()[0].startedAt, 3.5);
}

TEST(ScriptedTerminal, ShellOutputByCommandLine) {
    con::ScriptedTerminal t;
    t.setShellOutput("ls", "a b\n");
    EXPECT_EQ(t.runShell("ls"), "a b\n");
    // A command with no output set gives an empty string and is still recorded.
    EXPECT_EQ(t.runShell("pwd"), "");
    EXPECT_EQ(t.commands(), (std::vector<std::string>{"ls", "pwd"}));
}

TEST(Snapshot, GlyphsThenColoursOfEveryRow) {
    con::Screen s;
    // Colour 30 is 16 + 14: blinking, with foreground 14, which the snapshot shows as E above
    // background 5 and a * for blink.
    s.setColor(30, 5);
    s.locate(2, 1);
    for (std::uint8_t b : {std::uint8_t{2}, std::uint8_t{'k'}, std::uint8_t{0xE4}, std::uint8_t{176}})
        s.writeByte(b);
    // rowText keeps the raw code page bytes, while the snapshot below turns the same four into
    // UTF-8 glyphs.
    EXPECT_EQ(con::rowText(s, 2).substr(0, 5), "\x02k\xE4\xB0 ");

    const std::string snap = con::snapshot(s);
    const std::string blanks(76, ' ');
    const std::string row2 = "02|☻kΣ░" + blanks + "|\n  |EEEE" + std::string(76, '7') + "|5555" +
                             std::string(76, '0') + "|****" + std::string(76, '.') + "|\n";
    EXPECT_NE(snap.find(row2), std::string::npos) << snap;
    EXPECT_EQ(std::count(snap.begin(), snap.end(), '\n'), 2 * con::kRows);
    EXPECT_NE(snap.find("\n25|"), std::string::npos);
}

}  // namespace
