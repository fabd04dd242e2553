// Recordings and the command lines on a real terminal: a game recorded while
// typed replays into the very screens the pane showed, also after SIGTERM;
// the replay on the terminal; bad recordings, --help, --version and wrong
// arguments leave the terminal as it was; selain FILE opens FILE.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "advert/advert.hpp"
#include "console/console.hpp"
#include "console/replay_terminal.hpp"
#include "console/testing.hpp"
#include "game/game.hpp"
#include "game/replay.hpp"
#include "harness.hpp"
#include "tmux_pane.hpp"

namespace terminal_test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// tmux may draw the last bytes of a program a moment after it has ended, on
// a busy machine: the picture is compared once it shows (or the wait ends).
std::optional<Mismatch> mismatchOnceShown(const TmuxPane& pane, const con::Screen& want) {
    TmuxPane::waitFor([&] { return !firstMismatch(pane.capture(), want); });
    return firstMismatch(pane.capture(), want);
}

// The programs' paths come from the build as macros, so the tests run the binaries just built.
const std::string kVimba = VIMBA_PATH;
const std::string kSelain = SELAIN_PATH;
const std::string kMainos = MAINOS_PATH;

// Collects one screen before each key and one at the end, so a recording of n keys gives n + 1
// screens and the index is the number of keys already answered.
struct Screens : con::ReplayControls {
    std::vector<con::Screen> after;  // [n]: after n keys
    void beforeKey(std::size_t, const con::Screen& shown) override { after.push_back(shown); }
    void atEnd(std::size_t, const con::Screen& shown) override { after.push_back(shown); }
};

// The recording replayed in memory, by the same code as --dump.
std::vector<con::Screen> replayed(const fs::path& file) {
    // Opened as binary and read by the game's own reader, so the expected screens rest on the same
    // parsing as a real replay.
    std::ifstream in(file, std::ios::binary);
    const con::recording::Recording recording = con::recording::readRecording(in);
    Screens screens;
    game::replayInMemory(recording, screens);
    return screens.after;
}

// Waits until the program waits for a key with a picture that has stopped
// changing, and returns it.
PaneGrid settled(const TmuxPane& pane, pid_t pid) {
    // Two captures 40 ms apart must be equal and the process must be waiting for a key. Equal
    // pictures alone would not do, as the picture also stands still during a tone. After 250
    // rounds, 10 seconds or more, the last capture is returned anyway and the comparison that
    // follows shows the difference.
    PaneGrid last = pane.capture();
    for (int i = 0; i < 250; ++i) {
        std::this_thread::sleep_for(40ms);
        const PaneGrid now = pane.capture();
        if (now == last && waitsForKey(pid)) return now;
        last = now;
    }
    return last;
}

// A character, turns of every kind (moves, waits, beeps, the help and its
// closing key, a level-up letter), by tmux key names.
const std::vector<std::string> kTyped = {
    "x", "1", "T", "i", "i", "n", "a", "BSpace", "Enter", "6", "4", "6", "6", "Right", "2", "?", "Space",
    "8", "Up", "5", "x", "4", "h", "F1", "6", ".", "Down", "6", "6", "2", "2", "Left", "5", "8", "8", "d",
};

// Index 0 is the picture before the first key, so the indices agree with those of Screens::after.
struct Recorded {
    std::vector<PaneGrid> panes;  // [n]: after n keys
    int status = 0;
};

// Plays `keys` into `vimba --record`, one key at a time, keeping each
// settled picture; then Esc, or SIGTERM when `kill` is set.
Recorded playAndRecord(const Scratch& s, const fs::path& file, const std::vector<std::string>& keys, bool kill) {
    // The clock is fixed, so the recording's clock line is known beforehand and can be compared as
    // text.
    TmuxPane pane(80, 25, recordingScript(s, shellQuote(kVimba) + " --clock 09:41:07.33 --record " +
                                                 shellQuote(file.string())));
    const pid_t pid = programPid(s);
    Recorded r;
    r.panes.push_back(settled(pane, pid));
    for (const std::string& key : keys) {
        // One key at a time, each followed by a settled picture: keys sent together would be
        // answered before the pictures between them could be captured.
        pane.sendKeys({key});
        r.panes.push_back(settled(pane, pid));
    }
    if (kill)
        ::kill(pid, SIGTERM);
    else
        pane.sendKeys({"Escape"});
    // This wait has to come before the modes are compared, because the script writes the "after"
    // file last.
    r.status = exitStatus(s);
    EXPECT_EQ(slurp(s.dir / "before"), slurp(s.dir / "after"));
    // Esc is recorded as a key and so has a screen of its own in the replay. SIGTERM adds no key,
    // and a picture taken here would make the counts differ by one.
    if (!kill) r.panes.push_back(pane.capture());
    return r;
}

void expectSameScreens(const Recorded& live, const std::vector<con::Screen>& replay) {
    // The counts are asserted first because the loop indexes both lists with the same n.
    ASSERT_EQ(replay.size(), live.panes.size());
    for (std::size_t n = 0; n < replay.size(); ++n) {
        if (const auto m = firstMismatch(live.panes[n], replay[n])) ADD_FAILURE() << "after key " << n << ": " << m->what;
    }
}

TEST(Recording, AGameTypedInTheTerminalReplaysIntoItsScreensKeyForKey) {
    Scratch s;
    const fs::path file = s.dir / "game.rec";
    const Recorded live = playAndRecord(s, file, kTyped, false);
    EXPECT_EQ(live.status, 0);
    const std::string text = slurp(file);
    // The recording has its own key names: the key sent to tmux as BSpace is stored as Backspace.
    EXPECT_TRUE(text.starts_with("vimba-recording 1 vimba 1.0.0\nclock 09:41:07.33\nx\n1\nT\ni\ni\nn\na\nBackspace\n"))
        << text;
    expectSameScreens(live, replayed(file));
}

TEST(Recording, AGameKilledBySigtermLeavesARecordingUpToTheKill) {
    Scratch s;
    const fs::path file = s.dir / "killed.rec";
    // Twenty keys end in the middle of play, after the name, the help and some moves, so the kill
    // hits a running game.
    const std::vector<std::string> keys(kTyped.begin(), kTyped.begin() + 20);
    const Recorded live = playAndRecord(s, file, keys, true);
    // A shell reports a program ended by a signal as 128 plus the signal's number, here 143.
    EXPECT_EQ(live.status, 128 + SIGTERM);
    expectSameScreens(live, replayed(file));
}

TEST(Recording, AnExistingFileIsKeptUnlessForced) {
    Scratch s;
    const fs::path file = s.dir / "old.rec";
    std::ofstream(file) << "precious\n";
    {
        TmuxPane pane(80, 25, recordingScript(s, shellQuote(kVimba) + " --record " + shellQuote(file.string())));
        // The refusal comes before the game starts: status 2, the terminal modes as they were and
        // the old text still in the file.
        EXPECT_EQ(exitStatus(s), 2);
        EXPECT_EQ(slurp(s.dir / "before"), slurp(s.dir / "after"));
        EXPECT_NE(slurp(s.dir / "stderr").find(file.string() + ": File exists"), std::string::npos)
            << slurp(s.dir / "stderr");
    }
    EXPECT_EQ(slurp(file), "precious\n");
    {
        // The second run needs a Scratch of its own: the first still holds its status and modes
        // files, and exitStatus would return the old 2 at once.
        Scratch t;
        TmuxPane pane(80, 25, recordingScript(t, shellQuote(kVimba) + " --force --record " + shellQuote(file.string())));
        ASSERT_TRUE(TmuxPane::waitFor([&] { return pane.text().find("1=Pelaa") != std::string::npos; }));
        pane.sendKeys({"x"});
        // The key's line must reach the file while the game is still running, without waiting for
        // a normal exit; that is what leaves a killed game with a usable recording.
        ASSERT_TRUE(TmuxPane::waitFor([&] { return slurp(file).ends_with("\nx\n"); })) << slurp(file);
        kill(programPid(t), SIGTERM);
        EXPECT_EQ(exitStatus(t), 128 + SIGTERM);
    }
    EXPECT_TRUE(slurp(file).starts_with("vimba-recording 1 "));
}

// How a recorded game is broken off before it is continued.
enum class BreakOff { esc, hangUp, sigterm, sigkill, cutMidLine };

// Twenty keys of kTyped typed into `vimba --record`, then the break.
void playAndBreakOff(const fs::path& file, BreakOff how) {
    Scratch s;
    // Held in an optional so that hangUp can destroy the pane, and with it the terminal, while the
    // function goes on.
    std::optional<TmuxPane> pane;
    pane.emplace(80, 25, recordingScript(s, shellQuote(kVimba) + " --clock 09:41:07.33 --record " +
                                                shellQuote(file.string())));
    const pid_t pid = programPid(s);
    ASSERT_TRUE(TmuxPane::waitFor([&] { return pane->text().find("1=Pelaa") != std::string::npos; }));
    for (std::size_t i = 0; i < 20; ++i) pane->sendKeys({kTyped[i]});
    const auto lines = [&] { const std::string t = slurp(file); return std::count(t.begin(), t.end(), '\n'); };
    // Two header lines and twenty keys make 22 lines. Waiting for them makes sure that every key
    // was read and recorded before the break; otherwise the number of keys kept would depend on
    // timing.
    ASSERT_TRUE(TmuxPane::waitFor([&] { return lines() == 22; })) << slurp(file);
    switch (how) {
        case BreakOff::esc:
            pane->sendKeys({"Escape"});
            EXPECT_EQ(exitStatus(s), 0);
            break;
        case BreakOff::hangUp:
            pane.reset();
            break;
        case BreakOff::sigterm:
            ::kill(pid, SIGTERM);
            EXPECT_EQ(exitStatus(s), 128 + SIGTERM);
            break;
        case BreakOff::sigkill:
        case BreakOff::cutMidLine:
            ::kill(pid, SIGKILL);
            break;
    }
    // Signal 0 is not delivered, it just tests whether the process exists. The game must be gone
    // before the file is changed or resumed, and after a hang-up or SIGKILL nothing above has
    // waited for that.
    ASSERT_TRUE(TmuxPane::waitFor([&] { return ::kill(pid, 0) != 0; })) << "the game did not end";
    // The start of "Enter" without a line end, so the last line is no complete key.
    if (how == BreakOff::cutMidLine) std::ofstream(file, std::ios::app) << "Ent";
}

// After every way out, --resume shows the picture the game stood at and goes
// on as the unbroken game: its screens are those of the whole recording
// replayed from the start, and the recording holds the old keys, then the
// new ones.
TEST(Resume, AGameGoesOnAfterEveryWayOutAsIfUnbroken) {
    for (const BreakOff how : {BreakOff::esc, BreakOff::hangUp, BreakOff::sigterm, BreakOff::sigkill,
                               BreakOff::cutMidLine}) {
        SCOPED_TRACE("break off " + std::to_string(static_cast<int>(how)));
        Scratch s;
        const fs::path file = s.dir / "game.rec";
        playAndBreakOff(file, how);
        std::string before = slurp(file);
        // What is cut here is what resuming must drop: the four bytes of "Esc" and its line end,
        // which would otherwise end the game again, or the three bytes of the unfinished "Ent".
        // The other breaks leave whole lines, all of which are kept.
        if (how == BreakOff::esc) before.resize(before.size() - 4);  // "Esc\n" is dropped
        if (how == BreakOff::cutMidLine) before.resize(before.size() - 3);

        Scratch t;
        TmuxPane pane(80, 25, recordingScript(t, shellQuote(kVimba) + " --resume " + shellQuote(file.string())));
        const pid_t pid = programPid(t);
        // The first picture is taken before any new key: the resumed game must already stand where
        // twenty keys had brought it.
        std::vector<PaneGrid> live = {settled(pane, pid)};
        for (std::size_t i = 20; i < kTyped.size(); ++i) {
            pane.sendKeys({kTyped[i]});
            live.push_back(settled(pane, pid));
        }
        pane.sendKeys({"Escape"});
        EXPECT_EQ(exitStatus(t), 0) << slurp(t.dir / "stderr");
        EXPECT_EQ(slurp(t.dir / "before"), slurp(t.dir / "after"));
        const std::string after = slurp(file);
        // The old keys must be there byte for byte, with the new ones appended to the same file.
        EXPECT_TRUE(after.starts_with(before)) << after;
        EXPECT_TRUE(after.ends_with("\nEsc\n")) << after;
        const std::vector<con::Screen> unbroken = replayed(file);
        // The 36 keys of kTyped, the final Esc and the picture before the first key make 38
        // screens.
        ASSERT_EQ(unbroken.size(), kTyped.size() + 2);
        // The live pictures begin after key 20, hence the offset: live[0] is compared with
        // unbroken[20] and the last, live[16], with unbroken[36]. The screen after Esc is left
        // out.
        for (std::size_t i = 0; i < live.size(); ++i)
            if (const auto m = firstMismatch(live[i], unbroken[20 + i])) ADD_FAILURE() << "after key " << 20 + i << ": " << m->what;
        EXPECT_NE(slurp(t.dir / "stderr").find("vimba: quit on turn "), std::string::npos) << slurp(t.dir / "stderr");
    }
}

// A string may hold several keys separated by spaces, so "O k Enter" is one line of three keys.
// The header is fixed, which gives every replay of the file the same clock.
void writeRecording(const fs::path& file, const std::vector<std::string>& keyLines) {
    std::ofstream out(file);
    out << "vimba-recording 1 vimba 1.0.0\nclock 12:34:56.78\n";
    for (const std::string& line : keyLines) out << line << '\n';
}

TEST(Replay, ToTheEndLeavesTheLastPictureAndTheModes) {
    Scratch s;
    const fs::path file = s.dir / "short.rec";
    writeRecording(file, {"1", "O k Enter", "4 4", "6 6 ? z 2 8 5"});
    TmuxPane pane(80, 25, recordingScript(s, shellQuote(kVimba) + " --replay " + shellQuote(file.string()) + " --to-end"));
    EXPECT_EQ(exitStatus(s), 0);
    EXPECT_EQ(slurp(s.dir / "before"), slurp(s.dir / "after"));
    const std::vector<con::Screen> screens = replayed(file);
    ASSERT_EQ(screens.size(), 14u);
    if (const auto m = mismatchOnceShown(pane, screens.back())) ADD_FAILURE() << m->what << "\n" << pane.text();
}

// Read once, a recording may come from a pipe: the replay shows the game
// the file shows.
TEST(Replay, ARecordingFromAPipeIsReplayed) {
    Scratch s;
    const fs::path file = s.dir / "piped.rec";
    writeRecording(file, {"1", "O k Enter", "4 4", "6 6 ? z 2 8 5"});
    TmuxPane pane(80, 25, recordingScript(s, shellQuote(kVimba) + " --replay <(cat " + shellQuote(file.string()) +
                                                 ") --to-end"));
    EXPECT_EQ(exitStatus(s), 0) << slurp(s.dir / "stderr");
    EXPECT_EQ(slurp(s.dir / "before"), slurp(s.dir / "after"));
    if (const auto m = mismatchOnceShown(pane, replayed(file).back())) ADD_FAILURE() << m->what << "\n" << pane.text();
}

// A long replay to the end still leaves on q or Esc, at once.
TEST(Replay, ToTheEndLeavesOnQOrEsc) {
    Scratch s;
    const fs::path file = s.dir / "long.rec";
    writeRecording(file, {"1 L o n g Enter 2 1"});
    {
        std::ofstream more(file, std::ios::app);
        for (int i = 0; i < 100'000; ++i) more << "t + - z ? x\n";
    }
    for (const char* key : {"q", "Escape"}) {
        SCOPED_TRACE(key);
        Scratch t;
        TmuxPane pane(80, 25, recordingScript(t, shellQuote(kVimba) + " --replay " + shellQuote(file.string()) + " --to-end"));
        ASSERT_TRUE(TmuxPane::waitFor([&] { return pane.text().find("Long") != std::string::npos; })) << pane.text();
        pane.sendKeys({key});
        const auto sent = std::chrono::steady_clock::now();
        EXPECT_EQ(exitStatus(t), 0);
        // The rest of the replay takes some 9 s on an idle machine (longer on
        // a busy one or under the sanitizers): a replay that went on would
        // take longer than this, and leaving at once never does.
        EXPECT_LT(std::chrono::steady_clock::now() - sent, 6s);
        EXPECT_EQ(slurp(t.dir / "before"), slurp(t.dir / "after"));
    }
}

// The victory: its last key answers the victory screen, whose low tone
// lasts some 25 seconds; to the end it is not waited for.
TEST(Replay, ToTheEndDoesNotWaitForTheGamesTones) {
    Scratch s;
    const fs::path file = s.dir / "victory.rec";
    std::ifstream golden(std::string(GOLDEN_DIR) + "/victory.rec", std::ios::binary);
    std::ofstream(file, std::ios::binary) << golden.rdbuf();
    const auto start = std::chrono::steady_clock::now();
    TmuxPane pane(80, 25, recordingScript(s, shellQuote(kVimba) + " --replay " + shellQuote(file.string()) + " --to-end"));
    EXPECT_EQ(exitStatus(s), 0);
    // The replay itself takes milliseconds and the tone alone some 25 s: a
    // load can lengthen the one, never shorten the other.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 15s);
    if (const auto m = mismatchOnceShown(pane, replayed(file).back())) ADD_FAILURE() << m->what << "\n" << pane.text();
}

// The pane with row 25, where a paced replay has its status line, taken as
// what `screen` has there.
PaneGrid gameRows(const TmuxPane& pane, const con::Screen& screen) {
    PaneGrid grid = pane.capture();
    // Captured rows and columns count from 0 and the screen's from 1, so grid[24] is row 25.
    // Filling it with the expected cells makes that row match whatever the status line says, while
    // the other 24 are still compared as captured.
    if (grid.size() >= 25)
        for (std::size_t col = 0; col < grid[24].size(); ++col)
            grid[24][col] = expectedCell(screen, 25, static_cast<int>(col) + 1);
    return grid;
}

// A paced replay in a window of 25 rows has its status line there; in one
// of 24 it has none, and needs no larger window.
TEST(Replay, TheStatusLineShowsOnlyInAWindowOf25Rows) {
    Scratch s;
    const fs::path file = s.dir / "status.rec";
    writeRecording(file, {"1", "O k Enter", "4 4", "6 6 2 8 5 6 6 6 6 6 6"});
    for (const int rows : {25, 24}) {
        SCOPED_TRACE(rows);
        Scratch t;
        TmuxPane pane(80, rows, recordingScript(t, shellQuote(kVimba) + " --replay " + shellQuote(file.string())));
        // Space pauses the playback, so the status line can be looked for without racing the
        // replay to its end.
        pane.sendKeys({"Space"});
        const std::string status = " key ";
        if (rows == 25) {
            // The line break in front ties the match to the start of a row, so the same word
            // inside a line of the game does not count.
            ASSERT_TRUE(TmuxPane::waitFor([&] { return pane.text().find("\n key ") != std::string::npos; }))
                << pane.text();
            EXPECT_TRUE(TmuxPane::waitFor([&] { return pane.text().find("paused") != std::string::npos; })) << pane.text();
        } else {
            // Nothing can be polled for when something should stay away, so the test gives a
            // status line or a size notice half a second to appear.
            std::this_thread::sleep_for(500ms);
            EXPECT_EQ(pane.text().find(status), std::string::npos) << pane.text();
            EXPECT_EQ(pane.text().find("80 x 25"), std::string::npos) << "a size notice:\n" << pane.text();
        }
        pane.sendKeys({"q"});
        EXPECT_EQ(exitStatus(t), 0);
        // Leaving must also clear the status line: the pane is read after the program has ended,
        // when its last picture is still there.
        EXPECT_EQ(pane.text().find(status), std::string::npos) << "the status line stayed:\n" << pane.text();
    }
}

TEST(Replay, PlaybackShowsTheGameAtItsPaceAndQLeaves) {
    Scratch s;
    const fs::path file = s.dir / "paced.rec";
    writeRecording(file, {"1", "O k Enter", "4 4", "6 6 2 8 5 6 6 6 6 6 6 6 6 6 6 6 6 6 6"});
    const std::vector<con::Screen> screens = replayed(file);
    // The room of the first turn comes after seven keys, about a second
    // after the start: never sooner, however slowly the pane starts.
    const auto start = std::chrono::steady_clock::now();
    TmuxPane pane(80, 25, recordingScript(s, shellQuote(kVimba) + " --replay " + shellQuote(file.string())));
    ASSERT_TRUE(TmuxPane::waitFor([&] { return !firstMismatch(gameRows(pane, screens[7]), screens[7]); })) << pane.text();
    EXPECT_GE(std::chrono::steady_clock::now() - start, 600ms);
    pane.sendKeys({"Space"});
    ASSERT_TRUE(TmuxPane::waitFor([&] { return pane.text().find("paused") != std::string::npos; })) << pane.text();
    const PaneGrid paused = pane.capture();
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(pane.capture(), paused) << "the picture moved while paused";
    pane.sendKeys({"q"});
    EXPECT_EQ(exitStatus(s), 0);
    EXPECT_EQ(slurp(s.dir / "before"), slurp(s.dir / "after"));
}

TEST(Replay, TheLastPictureStaysUntilAKey) {
    Scratch s;
    const fs::path file = s.dir / "end.rec";
    writeRecording(file, {"1 E Enter 4 4 Esc"});
    const std::vector<con::Screen> screens = replayed(file);
    TmuxPane pane(80, 25, recordingScript(s, shellQuote(kVimba) + " --replay " + shellQuote(file.string())));
    // The recording ends with Esc, so the last screen is the one after the game has quit, and the
    // replay has to hold it.
    ASSERT_TRUE(TmuxPane::waitFor([&] { return !firstMismatch(gameRows(pane, screens.back()), screens.back()); }))
        << pane.text();
    std::this_thread::sleep_for(300ms);
    // The script writes "rc" as soon as the program ends, so its absence means the replay is still
    // waiting.
    EXPECT_FALSE(fs::exists(s.dir / "rc")) << "ended without a key";
    pane.sendKeys({"x"});
    EXPECT_EQ(exitStatus(s), 0);
}

TEST(Replay, BadRecordingsAreRefusedWithTheTerminalUntouched) {
    Scratch s;
    const std::string head = "vimba-recording 1 vimba 1.0.0\nclock 12:34:56.78\n";
    const struct {
        const char* name;
        std::string text;
        const char* where;
    } cases[] = {
        {"empty.rec", "", ":1: empty file"},
        {"header.rec", "hello\n", ":1: not a recording"},
        {"version.rec", "vimba-recording 9 vimba 1.0.0\nclock 12:34:56.78\n", ":1: format version 9"},
        {"unknown.rec", head + "6\nWarp\n", ":4: unknown key name"},
        {"truncated.rec", head + "6\nUp", ":4: cut off"},
    };
    std::vector<std::pair<fs::path, std::string>> files;
    for (const auto& c : cases) {
        std::ofstream(s.dir / c.name, std::ios::binary) << c.text;
        files.emplace_back(s.dir / c.name, c.where);
    }
    {
        // 100 MB of junk, one long line with no line end.
        std::ofstream junk(s.dir / "junk.rec", std::ios::binary);
        const std::string block(1 << 20, '\x7f');
        for (int i = 0; i < 100; ++i) junk << block;
        files.emplace_back(s.dir / "junk.rec", ": 104857600 bytes, more than the 64 MiB");
    }
    for (const auto& [file, where] : files) {
        SCOPED_TRACE(file.filename().string());
        Scratch t;
        const auto start = std::chrono::steady_clock::now();
        TmuxPane pane(80, 25, recordingScript(t, shellQuote(kVimba) + " --replay " + shellQuote(file.string())));
        EXPECT_EQ(exitStatus(t), 2);
        // Refused once read as far as its fault or its size limit: well
        // under this even on a busy machine.
        EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
        EXPECT_EQ(slurp(t.dir / "before"), slurp(t.dir / "after"));
        const std::string err = slurp(t.dir / "stderr");
        EXPECT_EQ(err.find("vimba: " + file.string() + where), 0u) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        std::string shown = pane.text();
        EXPECT_EQ(shown.find_first_not_of(" \n"), std::string::npos) << "the pane was drawn on:\n" << shown;
    }
}

// The arguments are one piece of shell text and are not quoted when used, so "a b" reaches the
// program as two arguments.
struct LineCase {
    std::string program;
    std::string args;
    int status;
    std::string out;  // the start of stdout
    std::string err;  // the start of stderr
};

TEST(CommandLine, HelpVersionAndWrongArgumentsLeaveTheTerminalAlone) {
    const LineCase cases[] = {
        {kVimba, "--help", 0, "vimba: a turn-based dungeon game", ""},
        {kVimba, "--version", 0, "vimba 1.0.0\n", ""},
        {kVimba, "--bogus", 2, "", "vimba: unknown argument: --bogus\nusage: vimba "},
        {kVimba, "--clock 7", 2, "", "vimba: bad clock time: 7 "},
        {kSelain, "--help", 0, "selain: a paged viewer", ""},
        {kSelain, "--version", 0, "selain 1.0.0\n", ""},
        {kSelain, "-x", 2, "", "selain: unknown argument: -x\nusage: selain "},
        {kSelain, "a b", 2, "", "selain: one file only: b\n"},
        {kMainos, "--help", 0, "mainos: a one-shot advert screen", ""},
        {kMainos, "--version", 0, "mainos 1.0.0\n", ""},
        {kMainos, "--clock 24:00:00", 2, "", "mainos: bad clock time: 24:00:00"},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.program + " " + c.args);
        Scratch s;
        // Standard output goes to a file, so it can be compared as text and any character left in
        // the pane was written to the terminal directly.
        TmuxPane pane(80, 25, recordingScript(s, shellQuote(c.program) + " " + c.args + " > " + shellQuote((s.dir / "out").string())));
        EXPECT_EQ(exitStatus(s), c.status);
        EXPECT_EQ(slurp(s.dir / "before"), slurp(s.dir / "after"));
        const std::string out = slurp(s.dir / "out");
        const std::string err = slurp(s.dir / "stderr");
        EXPECT_TRUE(out.starts_with(c.out)) << out;
        EXPECT_TRUE(err.starts_with(c.err)) << err;
        // An escape byte would mean that terminal control sequences got into output meant to be
        // plain text.
        EXPECT_EQ(out.find('\x1b'), std::string::npos);
        EXPECT_EQ(err.find('\x1b'), std::string::npos);
        const long errLines = std::count(err.begin(), err.end(), '\n');
        // A wrong argument gives two lines on standard error, while a successful call leaves it
        // empty.
        EXPECT_EQ(errLines, c.status == 0 ? 0 : 2);
        EXPECT_EQ(pane.text().find_first_not_of(" \n"), std::string::npos) << pane.text();
    }
    // The help names the manual page.
    for (const auto& [program, page] : {std::pair{kVimba, "man 6 vimba"}, {kSelain, "man 1 selain"}, {kMainos, "man 6 mainos"}}) {
        Scratch s;
        TmuxPane pane(80, 25, recordingScript(s, shellQuote(program) + " --help > " + shellQuote((s.dir / "out").string())));
        EXPECT_EQ(exitStatus(s), 0);
        EXPECT_NE(slurp(s.dir / "out").find(page), std::string::npos) << program;
    }
}

// With --clock the advert is the one of that time, whatever the clock says.
TEST(CommandLine, MainosClockShowsThePictureOfThatTime) {
    for (const con::TimeOfDay t : {con::TimeOfDay{10, 20, 30, 40}, con::TimeOfDay{23, 59, 59, 99}}) {
        con::ScriptedTerminal term;
        term.setTimeOfDay(t);
        con::Console console(term);
        con::Rng rng;
        EXPECT_THROW(advert::showAdvert(console, rng), con::ProgramEnded);
        Scratch s;
        TmuxPane pane(80, 25, recordingScript(s, shellQuote(kMainos) + " --clock " + con::recording::clockText(t)));
        EXPECT_EQ(exitStatus(s), 0);
        EXPECT_EQ(slurp(s.dir / "before"), slurp(s.dir / "after"));
        if (const auto m = mismatchOnceShown(pane, console.screen())) ADD_FAILURE() << m->what << "\n" << pane.text();
    }
}

TEST(CommandLine, SelainFileSkipsTheListingAndThePrompt) {
    Scratch s;
    const fs::path file = s.dir / "letters.txt";
    std::ofstream(file) << "Hello, world!\nAbc\n";
    TmuxPane pane(80, 25, recordingScript(s, shellQuote(kSelain) + " " + shellQuote(file.string())));
    // The viewer leaves out the comma, the space, the exclamation mark and the line end, so the
    // two lines appear as one run of letters at the very top of the pane.
    ASSERT_TRUE(TmuxPane::waitFor([&] { return pane.text().starts_with("HelloworldAbc"); })) << pane.text();
    EXPECT_EQ(pane.text().find("filukka:"), std::string::npos);
    pane.sendKeys({"Escape"});
    EXPECT_EQ(exitStatus(s), 0);
    EXPECT_EQ(slurp(s.dir / "before"), slurp(s.dir / "after"));

    // The second run gets its own directory so that it is not answered by the first run's status;
    // it is also where the missing file is looked for.
    Scratch t;
    TmuxPane missing(80, 25, recordingScript(t, shellQuote(kSelain) + " " + shellQuote((t.dir / "none").string())));
    // A file that cannot be opened gives status 1, apart from the 2 used for wrong arguments.
    EXPECT_EQ(exitStatus(t), 1);
    EXPECT_NE(slurp(t.dir / "stderr").find("none: No such file or directory"), std::string::npos) << slurp(t.dir / "stderr");
    EXPECT_EQ(slurp(t.dir / "before"), slurp(t.dir / "after"));
}

}  // namespace
}  // namespace terminal_test
