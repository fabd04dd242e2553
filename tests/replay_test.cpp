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
#include "console/forwarding_terminal.hpp"
#include "game/replay.hpp"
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
    con::PlaybackState state;
    con::TerminalPlayback playing(con::TerminalPlayback::Pace pace = con::TerminalPlayback::Pace::paced) {
        return con::TerminalPlayback(display, pace, 100, state);
    }
};

TEST_F(PlaybackScene, KeysComeEightASecondAndPlusAndMinusChangeThePace) {
    con::TerminalPlayback playback = playing();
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

TEST_F(PlaybackScene, SpacePausesDotStepsAndSpaceResumes) {
    con::TerminalPlayback playback = playing();
    display.typeAhead(" ");
    display.script("x");  // ignored while paused
    display.script(".");
    playback.beforeKey(1, screen);
    EXPECT_TRUE(playback.paused());
    EXPECT_TRUE(display.scriptDone());
    display.script(" ");
    playback.beforeKey(2, screen);
    EXPECT_FALSE(playback.paused());
    // A dot (or Right) while playing is one key on at once, and a pause.
    for (const std::string& key : {std::string("."), keys::right}) {
        state.paused = false;
        display.typeAhead(key);
        const double before = display.now();
        playback.beforeKey(3, screen);
        EXPECT_EQ(display.now(), before);
        EXPECT_TRUE(playback.paused());
    }
}

// A step back, Home, End and a number typed after "g" start the replay
// again at that key, paused; past the end is the end.
TEST_F(PlaybackScene, SeekKeysNameTheKeyToShow) {
    const struct {
        std::vector<std::string> typed;
        std::size_t keys;
    } cases[] = {
        {{","}, 9},
        {{keys::left}, 9},
        {{keys::home}, 0},
        {{keys::end}, 100},
        {{"g", "4", "2", keys::enter}, 42},
        {{"g", "7", keys::backspace, "5", keys::enter}, 5},
        {{"g", "5", "0", "0", keys::enter}, 100},
        {{"g", "3", keys::esc, ","}, 9},
    };
    for (const auto& c : cases) {
        con::TerminalPlayback playback = playing();
        state.paused = false;
        for (const std::string& k : c.typed) display.typeAhead(k);
        try {
            playback.beforeKey(11, screen);
            ADD_FAILURE() << "no seek for " << c.keys;
        } catch (const con::SeekTo& seek) {
            EXPECT_EQ(seek.keys, c.keys);
            EXPECT_TRUE(state.paused);
        }
    }
    // At the first key there is nothing to step back to.
    con::TerminalPlayback first = playing();
    display.typeAhead(",");
    display.typeAhead(".");
    EXPECT_NO_THROW(first.beforeKey(1, screen));
}

TEST_F(PlaybackScene, QOrEscLeavesAtOnceAlsoToTheEnd) {
    for (const auto pace : {con::TerminalPlayback::Pace::paced, con::TerminalPlayback::Pace::toEnd}) {
        for (const std::string& key : {std::string("q"), keys::esc}) {
            con::TerminalPlayback playback = playing(pace);
            display.typeAhead(key);
            EXPECT_THROW(playback.beforeKey(1, screen), con::ProgramEnded);
        }
    }
    // To the end, other keys are dropped and change nothing.
    con::TerminalPlayback toEnd = playing(con::TerminalPlayback::Pace::toEnd);
    display.typeAhead(" ");
    display.typeAhead("-");
    toEnd.beforeKey(1, screen);
    EXPECT_FALSE(toEnd.paused());
    EXPECT_EQ(display.queued(), 0u);
    EXPECT_EQ(display.now(), 0.0);
}

TEST_F(PlaybackScene, TheLastPictureStaysUntilAKeyUnlessToTheEnd) {
    con::TerminalPlayback playback = playing();
    display.typeAhead("+");  // pressed during the playback: not the closing key
    display.script("z");
    EXPECT_THROW(playback.atEnd(3, screen), con::ProgramEnded);
    EXPECT_TRUE(display.scriptDone());
    EXPECT_EQ(display.queued(), 0u);
    // A step back from the end is a seek.
    con::TerminalPlayback again = playing();
    display.script(",");
    EXPECT_THROW(again.atEnd(3, screen), con::SeekTo);

    con::TerminalPlayback toEnd = playing(con::TerminalPlayback::Pace::toEnd);
    display.script("z");
    toEnd.beforeKey(1, screen);
    toEnd.atEnd(1, screen);
    EXPECT_FALSE(display.scriptDone());
    EXPECT_EQ(display.now(), 0.0);
}

// The display of a replay test: the scripted terminal, keeping the last
// picture shown.
struct ShownDisplay : con::ForwardingTerminal {
    using ForwardingTerminal::ForwardingTerminal;
    void present(const con::Screen& screen, bool cursorVisible) override {
        last = screen;
        ++presents;
        ForwardingTerminal::present(screen, cursorVisible);
    }
    con::Screen last;
    int presents = 0;
};

con::recording::Recording recordingOf(const std::vector<std::string>& keys) {
    con::recording::Recording r{kClock, "1.0.0", {}};
    for (const std::string& k : keys) r.keys.push_back(k);
    return r;
}

std::string fileOf(const std::vector<std::string>& keys) {
    std::string file = con::recording::header("1.0.0", kClock);
    for (const std::string& k : keys) file += con::recording::keyLine(k);
    return file;
}

// Paused at the first key, three steps on, one back: the picture is that
// of the game after two keys, as the replay from the start shows it; Home
// and a jump by number likewise.
TEST(ReplayOnDisplay, SeekingShowsTheScreenOfThatKey) {
    const std::vector<std::string> keys = gameKeys();
    const std::vector<std::string> screens = replayScreens(fileOf(keys));
    const con::recording::Recording recording = recordingOf(keys);
    const struct {
        std::vector<std::string> typed;
        std::size_t shown;
    } cases[] = {
        {{".", ".", ".", ","}, 2},
        {{".", ".", ".", keys::home}, 0},
        {{"g", "2", "5", keys::enter}, 25},
        {{"g", "2", "5", keys::enter, ".", ",", ","}, 24},
        {{keys::end, ","}, keys.size() - 1},
    };
    for (const auto& c : cases) {
        con::ScriptedTerminal term;
        term.typeAhead(" ");
        for (const std::string& k : c.typed) term.script(k);
        ShownDisplay display(term);
        try {
            game::replayOnDisplay(recording, display, con::TerminalPlayback::Pace::paced, con::Language::finnish,
                                  [] { return 24; });
        } catch (const con::ScriptExhausted&) {
        }
        EXPECT_EQ(con::snapshot(display.last), screens[c.shown]) << "shown after key " << c.shown;
    }
}

// With 25 rows the status line says where the replay stands; with 24 there
// is none, and none is left when the replay is left.
TEST(ReplayOnDisplay, TheStatusLineIsOnRow25OnlyWhenTheWindowHasIt) {
    const std::vector<std::string> keys = gameKeys();
    const con::recording::Recording recording = recordingOf(keys);
    for (const int rows : {25, 24}) {
        con::ScriptedTerminal term;
        term.typeAhead(" ");
        term.script(".");
        term.script(".");
        ShownDisplay display(term);
        try {
            game::replayOnDisplay(recording, display, con::TerminalPlayback::Pace::paced, con::Language::finnish,
                                  [rows] { return rows; });
        } catch (const con::ScriptExhausted&) {
        }
        const std::string row25 = con::rowText(display.last, 25);
        if (rows == 25) {
            EXPECT_TRUE(row25.starts_with(" key 2 of " + std::to_string(keys.size()) + "   8 keys/s   paused")) << row25;
            EXPECT_EQ(display.last.at(25, 2).bg, 7);
        } else {
            EXPECT_EQ(row25, std::string(80, ' '));
        }
    }
    con::ScriptedTerminal term;
    term.typeAhead(" ");
    term.script("q");
    ShownDisplay display(term);
    EXPECT_THROW(game::replayOnDisplay(recording, display, con::TerminalPlayback::Pace::paced,
                                       con::Language::finnish, [] { return 25; }),
                 con::ProgramEnded);
    EXPECT_EQ(con::rowText(display.last, 25), std::string(80, ' '));
}

// To the end the game's tones are not waited for: the display's clock does
// not move, and nothing sounds.
TEST(ReplayOnDisplay, ToTheEndTheTonesAreNotWaitedFor) {
    const std::vector<std::string> keys = gameKeys();
    con::ScriptedTerminal term;
    ShownDisplay display(term);
    EXPECT_THROW(game::replayOnDisplay(recordingOf(keys), display, con::TerminalPlayback::Pace::toEnd,
                                       con::Language::finnish, [] { return 25; }),
                 con::ProgramEnded);
    EXPECT_EQ(term.now(), 0.0);
    EXPECT_TRUE(term.tones().empty());
    EXPECT_EQ(con::snapshot(display.last), replayScreens(fileOf(keys)).back());
}

}  // namespace
