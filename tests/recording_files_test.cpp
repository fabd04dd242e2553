// The files of recordings and replays on a real file system: a recording is
// created new unless forced and holds every key as soon as it is pressed; a
// dump goes only into a new or empty directory, one file per screen.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "console/keys.hpp"
#include "console/snapshot.hpp"
#include "system/recording_file.hpp"
#include "system/screen_dump.hpp"

namespace {

namespace fs = std::filesystem;

struct TempDir {
    TempDir() {
        std::string tmpl = (fs::temp_directory_path() / "vimba-rec-XXXXXX").string();
        path = mkdtemp(tmpl.data());
    }
    ~TempDir() { fs::remove_all(path); }
    fs::path path;
};

std::string slurp(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(RecordingFile, EveryKeyIsInTheFileAsSoonAsItIsPressed) {
    TempDir dir;
    const fs::path file = dir.path / "game.rec";
    con::RecordingFile recording(file.string(), false);
    recording.start("header\n");
    EXPECT_EQ(slurp(file), "header\n");
    recording.keyPressed("6");
    EXPECT_EQ(slurp(file), "header\n6\n");
    recording.keyPressed(con::keys::up);
    recording.keyPressed(" ");
    EXPECT_EQ(slurp(file), "header\n6\nUp\nSpace\n");
}

TEST(RecordingFile, AnExistingFileIsReplacedOnlyWhenForced) {
    TempDir dir;
    const fs::path file = dir.path / "old.rec";
    std::ofstream(file) << "a long old recording\n";
    try {
        con::RecordingFile refused(file.string(), false);
        ADD_FAILURE() << "an existing file was opened";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), file.string() + ": File exists");
    }
    EXPECT_EQ(slurp(file), "a long old recording\n");
    {
        con::RecordingFile forced(file.string(), true);
        forced.start("h\n");
    }
    EXPECT_EQ(slurp(file), "h\n");
    EXPECT_THROW(con::RecordingFile((dir.path / "no" / "such.rec").string(), false), std::runtime_error);
}

TEST(RecordingFile, AFileTheGameNeverStartedIsRemovedAgain) {
    TempDir dir;
    const fs::path file = dir.path / "never.rec";
    { con::RecordingFile unused(file.string(), false); }
    EXPECT_FALSE(fs::exists(file));
}

TEST(ScreenDump, OneFilePerScreenInANewOrEmptyDirectory) {
    TempDir dir;
    con::Screen screen;
    con::ScreenDump dump(dir.path / "new");
    dump.beforeKey(1, screen);
    screen.printText("after one key");
    dump.atEnd(1, screen);
    EXPECT_EQ(slurp(dir.path / "new" / "00000.txt"), con::snapshot(con::Screen{}));
    EXPECT_EQ(slurp(dir.path / "new" / "00001.txt"), con::snapshot(screen));
    EXPECT_EQ(con::ScreenDump::fileName(12345), "12345.txt");

    std::ofstream(dir.path / "used") << "x";
    for (const fs::path& refused : {dir.path, dir.path / "used"})
        EXPECT_THROW(con::ScreenDump{refused}, std::runtime_error) << refused;
}

}  // namespace
