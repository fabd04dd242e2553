// The files of recordings and replays on a real file system: a recording is
// created new unless forced and holds every key as soon as it is pressed; a
// dump goes only into a new or empty directory, one file per screen, within
// its limit; a recording is read once, from a file or a pipe.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "console/keys.hpp"
#include "console/snapshot.hpp"
#include "console/recording.hpp"
#include "system/recording_file.hpp"
#include "system/screen_dump.hpp"
#include "temp_dir.hpp"

namespace {

namespace fs = std::filesystem;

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
        EXPECT_EQ(slurp(file), "a long old recording\n") << "replaced before the game began";
        forced.start("h\n");
        forced.keyPressed("6");
    }
    EXPECT_EQ(slurp(file), "h\n6\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator{}), 1);
    EXPECT_THROW(con::RecordingFile((dir.path / "no" / "such.rec").string(), false), std::runtime_error);
    EXPECT_THROW(con::RecordingFile((dir.path / "no" / "such.rec").string(), true), std::runtime_error);
    EXPECT_THROW(con::RecordingFile(dir.path.string(), true), std::runtime_error);
}

// A game that never starts (no terminal to play on) leaves things as they
// were: a new file goes again, an old one stays whole, and so does the
// target of a symbolic link at the name, and the link.
TEST(RecordingFile, AGameThatNeverStartedLeavesEveryFileAsItWas) {
    TempDir dir;
    const fs::path fresh = dir.path / "never.rec";
    { con::RecordingFile unused(fresh.string(), false); }
    EXPECT_FALSE(fs::exists(fresh));

    const fs::path old = dir.path / "old.rec";
    const fs::path target = dir.path / "precious.txt";
    const fs::path link = dir.path / "link.rec";
    std::ofstream(old) << "old game\n";
    std::ofstream(target) << "not a recording at all\n";
    fs::create_symlink(target, link);
    for (const fs::path& name : {old, link}) { con::RecordingFile unused(name.string(), true); }
    EXPECT_EQ(slurp(old), "old game\n");
    EXPECT_EQ(slurp(target), "not a recording at all\n");
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator{}), 3);
    EXPECT_THROW(con::RecordingFile(link.string(), false), std::runtime_error);
}

TEST(RecordingFile, AForcedRecordingReplacesALinkAndNeverWritesThroughIt) {
    TempDir dir;
    const fs::path target = dir.path / "precious.txt";
    const fs::path link = dir.path / "link.rec";
    std::ofstream(target) << "not a recording at all\n";
    fs::create_symlink(target, link);
    {
        con::RecordingFile forced(link.string(), true);
        forced.start("h\n");
    }
    EXPECT_FALSE(fs::is_symlink(link));
    EXPECT_EQ(slurp(link), "h\n");
    EXPECT_EQ(slurp(target), "not a recording at all\n");
}

struct Pipe {
    Pipe() { EXPECT_EQ(pipe(fds), 0); }
    ~Pipe() {
        close(fds[0]);
        if (fds[1] >= 0) close(fds[1]);
    }
    int fds[2] = {-1, -1};
};

// One reading of the file, whatever it is: a pipe gives its keys once, and
// what cannot be a recording is named for what it is.
// A recording handed over as a descriptor: the file keeps what the text to
// start with begins with, loses the rest in one cut, and is never named,
// replaced or removed by the game.
TEST(RecordingFile, AGivenDescriptorIsContinuedInPlaceOrRefused) {
    TempDir dir;
    const fs::path file = dir.path / "given.rec";
    const struct {
        const char* before;  // what the file holds when it is handed over
        const char* start;   // the text the game starts with
        bool continued;
    } cases[] = {
        {"", "header\n", true},
        {"header\n6\n8\nEsc\n", "header\n6\n8\n", true},
        {"header\n6\n8\nEs", "header\n6\n8\n", true},  // a line cut off by a crash
        {"header\n6\n", "header\n6\n", true},
        {"header\n6 8\n", "header\n6\n8\n", false},  // the same keys, written by some other writer
        {"other\n", "header\n", false},
    };
    for (const auto& c : cases) {
        { std::ofstream(file, std::ios::binary) << c.before; }
        const int fd = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        con::RecordingFile recording(fd, "recording (descriptor)");
        if (c.continued) {
            recording.start(c.start);
            EXPECT_EQ(slurp(file), c.start) << c.before;
            recording.keyPressed("4");
            EXPECT_EQ(slurp(file), std::string(c.start) + "4\n") << c.before;
        } else {
            EXPECT_THROW(recording.start(c.start), con::ProgramFailed) << c.before;
            EXPECT_EQ(slurp(file), c.before);
        }
    }
    EXPECT_TRUE(fs::exists(file));
}

TEST(RecordingHold, AGivenDescriptorIsHeldAgainstEveryOtherOpening) {
    TempDir dir;
    const fs::path file = dir.path / "held.rec";
    { std::ofstream(file) << "header\n"; }
    const int fd = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    {
        const con::RecordingHold held(fd, "recording (descriptor)");
        EXPECT_THROW(con::RecordingHold{file.string()}, con::RecordingHeld);
        const int other = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
        EXPECT_THROW(con::RecordingHold(other, "other"), con::RecordingHeld);
        ::close(other);
    }
    // The hold's own descriptor is gone, the given one still holds it.
    EXPECT_THROW(con::RecordingHold{file.string()}, con::RecordingHeld);
    ::close(fd);
    EXPECT_NO_THROW(con::RecordingHold{file.string()});
}

TEST(LoadRecording, ReadsOnceFromAPipeAndNamesWhatIsNoRecording) {
    const std::string text = "vimba-recording 1 vimba 1.0.0\nclock 10:20:30.40\n1\nUp\n";
    Pipe p;
    ASSERT_EQ(write(p.fds[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
    close(p.fds[1]);
    p.fds[1] = -1;
    const con::recording::Recording r = con::loadRecording("/proc/self/fd/" + std::to_string(p.fds[0]));
    EXPECT_EQ(con::recording::clockText(r.clock), "10:20:30.40");
    ASSERT_EQ(r.keys.size(), 2u);
    EXPECT_EQ(r.keys[1], con::keys::up);

    TempDir dir;
    const fs::path big = dir.path / "big.rec";
    std::ofstream(big) << text;
    fs::resize_file(big, std::uintmax_t{1} << 30);
    const fs::path bad = dir.path / "bad\x1b]0;x\x07\xc2\x9b.rec";
    std::ofstream(bad) << "vimba-recording 1 vimba 1.0.0\nclock 10:20:30.40\nWarp\x9b\n";
    const struct {
        fs::path file;
        std::string message;
    } cases[] = {
        {dir.path, dir.path.string() + ": Is a directory"},
        {dir.path / "none.rec", dir.path.string() + "/none.rec: No such file or directory"},
        {big, big.string() + ": 1073741824 bytes, more than the 64 MiB a recording may have"},
        {bad, dir.path.string() + "/bad\\x1B]0;x\\x07\\xC2\\x9B.rec:3: unknown key name \"Warp\\x9B\""},
    };
    for (const auto& c : cases) {
        try {
            con::loadRecording(c.file.string());
            ADD_FAILURE() << c.file << " was read";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

TEST(ScreenDump, OneFilePerScreenInANewOrEmptyDirectory) {
    TempDir dir;
    con::Screen screen;
    con::ScreenDump dump(dir.path / "new", 2, 10);
    dump.beforeKey(1, screen);
    screen.printText("after one key");
    dump.atEnd(1, screen);
    EXPECT_EQ(slurp(dir.path / "new" / "00000.txt"), con::snapshot(con::Screen{}));
    EXPECT_EQ(slurp(dir.path / "new" / "00001.txt"), con::snapshot(screen));
    EXPECT_EQ(con::ScreenDump::fileName(12345), "12345.txt");

    std::ofstream(dir.path / "used") << "x";
    for (const fs::path& refused : {dir.path, dir.path / "used"})
        EXPECT_THROW((con::ScreenDump{refused, 2, 10}), std::runtime_error) << refused;
}

TEST(ScreenDump, StopsAtItsLimitAndRefusesWhatTheDiskCannotHold) {
    TempDir dir;
    con::Screen screen;
    con::ScreenDump dump(dir.path / "limited", 100'000, 3);
    for (std::size_t key = 1; key <= 3; ++key) dump.beforeKey(key, screen);
    try {
        dump.beforeKey(4, screen);
        ADD_FAILURE() << "a screen past the limit was written";
    } catch (const con::ProgramFailed& f) {
        EXPECT_NE(f.message.find("stopped after 3 screens"), std::string::npos) << f.message;
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path / "limited"), fs::directory_iterator{}), 3);
    // A trillion screens fit on no disk of today.
    EXPECT_THROW((con::ScreenDump{dir.path / "huge", 1'000'000'000'000, 1'000'000'000'000}), std::runtime_error);
    EXPECT_FALSE(fs::exists(dir.path / "huge" / "00000.txt"));
}

// A file the disk could not take whole is removed again: here the size limit
// of the process stands for a full disk.
TEST(ScreenDump, AScreenThatCannotBeWrittenWholeIsRemoved) {
    TempDir dir;
    con::ScreenDump dump(dir.path, 10, 10);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 4096;
    setrlimit(RLIMIT_FSIZE, &small);
    EXPECT_THROW(dump.beforeKey(1, con::Screen{}), con::ProgramFailed);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_FALSE(fs::exists(dir.path / "00000.txt"));
}

}  // namespace
