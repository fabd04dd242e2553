// Recordings and replays in memory: a game recorded as it is played replays
// into the very screens of the live game, key for key; the recording keeps
// the keyboard queue's rules; the playback keys and pace on a terminal.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "console/keys.hpp"
#include "console/playback.hpp"
#include "console/recording.hpp"
#include "console/recording_terminal.hpp"
#include "console/testing.hpp"
#include "game_fixture.hpp"
#include "replay_collector.hpp"

namespace {

namespace keys = con::keys;

constexpr con::TimeOfDay kClock{10, 20, 30, 40};

struct KeyList : con::KeyLog {
    std::vector<std::string> keys;
    void keyPressed(const std::string& key) override { keys.push_back(key); }
};

// A game through creation and some 60 turns of moves, waits, beeps, the help
// and a level-up letter or two, ended with Esc.
std::vector<std::string> gameKeys() {
    std::vector<std::string> k = {"x", "1", "R", "e", "c", keys::backspace, "c", keys::enter, "9", "5", "3"};
    const std::vector<std::string> turns = {"6", "6", keys::right, "2", "?", " ", "8", keys::up, "5", "x",
                                            "4", "h", keys::function(1), "6", ".", keys::down, "i", "6"};
    for (int round = 0; round < 4; ++round) k.insert(k.end(), turns.begin(), turns.end());
    k.push_back(keys::esc);
    return k;
}

// The live game with the first `count` keys: its screen when it waits for
// the next key, or its last picture.
std::string liveScreen(const std::vector<std::string>& keys, std::size_t count) {
    con::ScriptedTerminal term;
    term.setTimeOfDay(kClock);
    for (std::size_t i = 0; i < count; ++i) term.script(keys[i]);
    con::Console console(term);
    con::Rng rng;
    game::Game g{{}, console, rng};
    try {
        game::run(g);
    } catch (const con::ProgramEnded&) {
    } catch (const con::ScriptExhausted&) {
    }
    return con::snapshot(console.screen());
}

TEST(Replay, ARecordedGameReplaysIntoTheLiveScreensKeyForKey) {
    const std::vector<std::string> keys = gameKeys();
    // Recorded through the recording terminal while played.
    con::ScriptedTerminal term;
    term.setTimeOfDay(kClock);
    for (const std::string& k : keys) term.script(k);
    KeyList log;
    con::RecordingTerminal recording(term, log);
    con::Console console(recording);
    con::Rng rng;
    game::Game g{{}, console, rng};
    EXPECT_THROW(game::run(g), con::ProgramEnded);
    ASSERT_EQ(log.keys, keys);

    std::string file = con::recording::header("1.0.0", kClock);
    for (const std::string& k : log.keys) file += con::recording::keyLine(k);
    const std::vector<std::string> replayed = replayScreens(file);
    ASSERT_EQ(replayed.size(), keys.size() + 1);
    for (std::size_t n = 0; n <= keys.size(); ++n)
        ASSERT_EQ(replayed[n], liveScreen(keys, n)) << "after key " << n;
    EXPECT_EQ(replayed.back(), con::snapshot(console.screen()));
}

TEST(Replay, ARecordingThatStopsMidGameEndsOnTheScreenOfItsLastKey) {
    const std::vector<std::string> keys = gameKeys();
    std::string file = con::recording::header("1.0.0", kClock);
    for (std::size_t i = 0; i < 30; ++i) file += con::recording::keyLine(keys[i]);
    const std::vector<std::string> replayed = replayScreens(file);
    ASSERT_EQ(replayed.size(), 31u);
    EXPECT_EQ(replayed.back(), liveScreen(keys, 30));
}

TEST(Replay, ALineThatIsBadAnywhereRefusesTheWholeRecordingBeforeAKeyIsPlayed) {
    std::string file = con::recording::header("1.0.0", kClock) + "1\nA\nEnter\n2\nWarp\n";
    std::istringstream in(file);
    try {
        con::recording::readRecording(in);
        ADD_FAILURE() << "a bad recording was read";
    } catch (const con::recording::FormatError& e) {
        EXPECT_EQ(e.line, 7u);
        EXPECT_EQ(std::string(e.what()), "unknown key name \"Warp\"");
    }
}

TEST(Replay, KeysTypedAheadAreRecordedInOrderAndAWaitStillNeedsANewKey) {
    con::ScriptedTerminal term;
    term.typeAhead("a");
    term.script("b");
    KeyList log;
    con::RecordingTerminal recording(term, log);
    recording.blockForNewKey();
    EXPECT_EQ(log.keys, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(recording.takeQueuedKey(), "a");
    EXPECT_EQ(recording.takeQueuedKey(), "b");
    EXPECT_EQ(recording.takeQueuedKey(), "");
    // A key already queued ends a wait for a queued key at once.
    term.typeAhead("c");
    recording.blockForQueuedKey();
    EXPECT_TRUE(term.scriptDone());
    EXPECT_EQ(recording.takeQueuedKey(), "c");
    EXPECT_EQ(log.keys.back(), "c");
}

// The playback on a display whose clock moves only by the replay's sleeps.
struct PlaybackScene : ::testing::Test {
    con::ScriptedTerminal display;
    con::Screen screen;
};

TEST_F(PlaybackScene, KeysComeEightASecondAndPlusAndMinusChangeThePace) {
    con::TerminalPlayback playback(display, con::TerminalPlayback::Pace::paced);
    playback.beforeKey(1, screen);
    EXPECT_NEAR(display.now(), 0.125, 1e-9);
    display.typeAhead("+");
    playback.beforeKey(2, screen);
    EXPECT_NEAR(display.now(), 0.125 + 1.0 / 16, 1e-9);
    display.typeAhead("-");
    display.typeAhead("-");
    playback.beforeKey(3, screen);
    EXPECT_NEAR(display.now(), 0.1875 + 0.25, 1e-9);
    for (int i = 0; i < 20; ++i) display.typeAhead("-");
    playback.beforeKey(4, screen);
    EXPECT_DOUBLE_EQ(playback.keysPerSecond(), 0.5);
}

TEST_F(PlaybackScene, SpacePausesDotStepsWhilePausedAndSpaceResumes) {
    con::TerminalPlayback playback(display, con::TerminalPlayback::Pace::paced);
    display.typeAhead(" ");
    display.script("x");  // ignored while paused
    display.script(".");
    playback.beforeKey(1, screen);
    EXPECT_TRUE(playback.paused());
    EXPECT_TRUE(display.scriptDone());
    display.script(" ");
    playback.beforeKey(2, screen);
    EXPECT_FALSE(playback.paused());
    // A dot while playing is no step and no pause.
    display.typeAhead(".");
    const double before = display.now();
    playback.beforeKey(3, screen);
    EXPECT_NEAR(display.now() - before, 0.125, 1e-9);
}

TEST_F(PlaybackScene, QOrEscLeavesAtOnceAlsoToTheEnd) {
    for (const auto pace : {con::TerminalPlayback::Pace::paced, con::TerminalPlayback::Pace::toEnd}) {
        for (const std::string& key : {std::string("q"), keys::esc}) {
            con::TerminalPlayback playback(display, pace);
            display.typeAhead(key);
            EXPECT_THROW(playback.beforeKey(1, screen), con::ProgramEnded);
        }
    }
    // To the end, other keys are dropped and change nothing.
    con::TerminalPlayback toEnd(display, con::TerminalPlayback::Pace::toEnd);
    display.typeAhead(" ");
    display.typeAhead("-");
    toEnd.beforeKey(1, screen);
    EXPECT_FALSE(toEnd.paused());
    EXPECT_EQ(display.queued(), 0u);
    EXPECT_EQ(display.now(), 0.0);
}

TEST_F(PlaybackScene, TheLastPictureStaysUntilAKeyUnlessToTheEnd) {
    con::TerminalPlayback playback(display, con::TerminalPlayback::Pace::paced);
    display.typeAhead("+");  // pressed during the playback: not the closing key
    display.script("z");
    playback.atEnd(3, screen);
    EXPECT_TRUE(display.scriptDone());
    EXPECT_EQ(display.queued(), 0u);

    con::TerminalPlayback toEnd(display, con::TerminalPlayback::Pace::toEnd);
    display.script("z");
    toEnd.beforeKey(1, screen);
    toEnd.atEnd(1, screen);
    EXPECT_FALSE(display.scriptDone());
    EXPECT_EQ(display.now(), 0.0);
}

}  // namespace
