// The one in-memory replay: how each golden game ends and where, and what it
// says of recordings that stop before the run's end, go on after it, or end
// in half a line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "console/recording.hpp"
#include "game/replay.hpp"

namespace {

namespace fs = std::filesystem;
namespace rec = con::recording;

// Replays recordings through game::replayInMemory and checks the ending, whether the recording
// stops right there, and how many keys were played. The text comes from golden, which reads a file
// of GOLDEN_DIR byte for byte, or is written in the test; read then parses it into a Recording.
// The tests cut or extend golden texts by character counts, so they depend on how those files end.
std::string golden(const std::string& name) {
    std::ifstream in(fs::path(GOLDEN_DIR) / (name + ".rec"), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// By default a last line without its newline is refused; CutLine::drop leaves it out and keeps the
// lines before it.
rec::Recording read(const std::string& text, rec::CutLine cut = rec::CutLine::refuse) {
    std::istringstream in(text);
    return rec::readRecording(in, cut);
}

TEST(ReplayResult, EveryGoldenGameEndsOnItsLastKey) {
    for (const auto& entry : fs::directory_iterator(GOLDEN_DIR)) {
        if (entry.path().extension() != ".rec") continue;
        const std::string name = entry.path().stem().string();
        const rec::Recording recording = read(golden(name));
        const game::ReplayResult r = game::replayInMemory(recording);
        // The file name decides what is expected: only victory.rec may end in a win, so another
        // winning game added to the directory would fail here.
        EXPECT_EQ(r.ending, name == "victory" ? game::Ending::victory : game::Ending::quit) << name;
        EXPECT_TRUE(r.endsThere) << name;
        EXPECT_EQ(r.keys, recording.keys.size()) << name;
        EXPECT_GE(r.player.turn, 1) << name;
        EXPECT_GE(r.player.level, 1) << name;
        EXPECT_FALSE(r.player.name.empty()) << name;
    }
}

TEST(ReplayResult, RecordingsThatStopEarlyGoOnOrAreCut) {
    const std::string victory = golden("victory"), litsi = golden("litsi");
    const std::size_t litsiKeys = read(litsi).keys.size();
    const std::size_t victoryKeys = read(victory).keys.size();
    // Searching from size - 2 skips the final newline and finds the one before the last line. For
    // "ab\ncd\n" that is index 2, and substr(0, 3) keeps "ab\n".
    const std::size_t keysBeforeLastLine =
        read(victory.substr(0, victory.rfind('\n', victory.size() - 2) + 1)).keys.size();
    struct Case {
        const char* what;
        std::string text;
        game::Ending ending;
        bool endsThere;
        std::size_t keys;
    };
    // Cutting 5 characters takes off a separator, "Esc" and the newline; cutting 3 does so for a
    // one-character key. The added newline keeps the shortened line from being dropped as cut.
    // Keys after the quit make endsThere false and are not counted, while a dropped half line
    // changes neither.
    for (const Case& c : {
             Case{"stops before the Esc", litsi.substr(0, litsi.size() - 5) + "\n", game::Ending::running, false,
                  litsiKeys - 1},
             // The victory counts from the moment its screen shows.
             Case{"stops on the victory screen", victory.substr(0, victory.size() - 3) + "\n", game::Ending::victory,
                  true, victoryKeys - 1},
             Case{"keys after the quit", litsi + "6 6\n", game::Ending::quit, false, litsiKeys},
             Case{"half a line after the quit", litsi + "6", game::Ending::quit, true, litsiKeys},
             // The cut line is the whole last line of this recording.
             Case{"the winning line cut", victory.substr(0, victory.size() - 1), game::Ending::running, false,
                  keysBeforeLastLine},
         }) {
        const game::ReplayResult r = game::replayInMemory(read(c.text, rec::CutLine::drop));
        EXPECT_EQ(r.ending, c.ending) << c.what;
        EXPECT_EQ(r.endsThere, c.endsThere) << c.what;
        EXPECT_EQ(r.keys, c.keys) << c.what;
    }
    EXPECT_THROW(read(litsi + "6"), rec::FormatError) << "a cut line is refused unless asked to be dropped";
}

TEST(ReplayResult, ANewGameHasNotEnded) {
    // A header and a clock without keys is a valid recording, and its game is still running.
    const game::ReplayResult r = game::replayInMemory(read("vimba-recording 1 vimba 1.0.0\nclock 10:00:00.00\n"));
    EXPECT_EQ(r.ending, game::Ending::running);
    EXPECT_FALSE(r.endsThere);
    EXPECT_EQ(r.keys, 0u);
}

}  // namespace
