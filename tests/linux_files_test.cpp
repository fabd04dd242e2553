// The viewer's files on the real file system: what a read gives, the
// system's reasons for what cannot be read, a FIFO that is still to give
// more, and that nothing is ever created.
#include "system/linux_files.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Counts the terminal's part: signals looked at, waits made.
struct CountedWait final : con::InputWait {
    // Only counts the call, so a test can see that a read gave the terminal its turn.
    void handleSignals() override { ++signalLooks; }
    // Records the descriptor and returns at once. Nothing here really blocks, so a test that
    // reaches a wait goes on in the same thread.
    void blockForInput(int file) override { waitedOn = file; }
    int signalLooks = 0;
    // Neither a descriptor nor the -1 of a refused opening, so a wait that was not made cannot be
    // mistaken for one that was.
    int waitedOn = -2;
};

struct TempDir {
    TempDir() {
        // mkdtemp replaces the six X's in place, which is why it gets the string's own writable
        // buffer. Each test thus has a directory of its own.
        std::string tmpl = (fs::temp_directory_path() / "vimba-files-XXXXXX").string();
        path = mkdtemp(tmpl.data());
    }
    ~TempDir() {
        // Most tests make no secret.txt. The error_code overload keeps that missing file from
        // throwing out of the destructor.
        std::error_code ignored;
        fs::permissions(path / "secret.txt", fs::perms::owner_all, ignored);
        fs::remove_all(path);
    }
    std::string file(const std::string& name, const std::string& content) const {
        // The stream is a temporary that closes at the end of this statement, so the bytes are in
        // the file before its name is returned. Binary mode keeps them as given.
        std::ofstream(path / name, std::ios::binary) << content;
        return (path / name).string();
    }
    fs::path path;
};

// Collects data chunks until another status comes. Whatever that status is, the loop stops, so a
// file that reports waiting or failed gives a test failure and the bytes so far, not an endless
// loop.
std::string readAll(con::LinuxFiles& files, int file) {
    std::string got;
    // Deliberately smaller than the contents read: the 114 bytes of kirja.txt need at least 17
    // reads, so the joins between pieces are tested too.
    unsigned char buffer[7];
    for (;;) {
        const con::FileChunk chunk = files.readFile(file, buffer);
        if (chunk.status != con::FileChunk::Status::data) {
            EXPECT_EQ(chunk.status, con::FileChunk::Status::end);
            return got;
        }
        // Just the first chunk.size bytes belong to this read; a short last piece leaves older
        // bytes behind it in the buffer.
        got.append(reinterpret_cast<const char*>(buffer), chunk.size);
    }
}

TEST(LinuxFiles, ReadsAFileWholeInPiecesThenItsEnd) {
    TempDir dir;
    // The explicit length keeps the zero byte inside the text, where a plain C string would end.
    // Its fourteenth byte is the literal's own terminating zero. 0xE4 alone is not valid UTF-8, so
    // the bytes must come through unconverted.
    const std::string content = std::string("Hei\0maailma\xE4\n", 14) + std::string(100, 'x');
    const std::string name = dir.file("kirja.txt", content);
    CountedWait wait;
    con::LinuxFiles files(wait);
    const con::FileOpening opened = files.openForReading(name);
    ASSERT_GE(opened.file, 0) << opened.error;
    EXPECT_EQ(readAll(files, opened.file), content);
    files.closeFile(opened.file);
    EXPECT_GT(wait.signalLooks, 0) << "signals are handled between reads";
}

TEST(LinuxFiles, RefusesWithTheSystemsReasonAndCreatesNothing) {
    TempDir dir;
    fs::create_directory(dir.path / "kansio");
    struct Case {
        fs::path name;
        std::string error;
    };
    // Linux lets a directory be opened for reading and fails at the read, yet here the reason is
    // expected from the opening itself.
    const Case cases[] = {
        {dir.path / "kirja.txt", "No such file or directory"},
        {dir.path / "nowhere" / "kirja.txt", "No such file or directory"},
        {dir.path / "kansio", "Is a directory"},
    };
    CountedWait wait;
    con::LinuxFiles files(wait);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.string());
        const con::FileOpening opened = files.openForReading(c.name.string());
        EXPECT_EQ(opened.file, -1);
        EXPECT_EQ(opened.error, c.error);
    }
    EXPECT_FALSE(fs::exists(dir.path / "kirja.txt"));
    EXPECT_FALSE(fs::exists(dir.path / "nowhere"));
    EXPECT_TRUE(fs::is_empty(dir.path / "kansio"));
}

// Opens, but its first read fails.
TEST(LinuxFiles, AFailingReadGivesItsReason) {
    CountedWait wait;
    con::LinuxFiles files(wait);
    // On Linux this opens normally, but a read at offset 0 touches address 0, which is not mapped,
    // and gives EIO.
    const con::FileOpening opened = files.openForReading("/proc/self/mem");
    ASSERT_GE(opened.file, 0) << opened.error;
    unsigned char buffer[16];
    const con::FileChunk chunk = files.readFile(opened.file, buffer);
    EXPECT_EQ(chunk.status, con::FileChunk::Status::failed);
    EXPECT_EQ(chunk.error, "Input/output error");
    files.closeFile(opened.file);
}

TEST(LinuxFiles, RefusesAFileWithoutReadPermission) {
    // Permissions do not stop the superuser.
    if (::geteuid() == 0) GTEST_SKIP() << "running as root";
    TempDir dir;
    const std::string name = dir.file("secret.txt", "abc");
    fs::permissions(name, fs::perms::none);
    CountedWait wait;
    con::LinuxFiles files(wait);
    const con::FileOpening opened = files.openForReading(name);
    EXPECT_EQ(opened.file, -1);
    EXPECT_EQ(opened.error, "Permission denied");
}

// A FIFO opens at once without a writer, reads as "waiting" until one has
// written and closed it, and a wait for more is the terminal's wait on it.
TEST(LinuxFiles, AFifoWithoutAWriterIsWaitedForNotEnded) {
    TempDir dir;
    const std::string name = (dir.path / "putki").string();
    ASSERT_EQ(mkfifo(name.c_str(), 0600), 0);
    CountedWait wait;
    con::LinuxFiles files(wait);
    const con::FileOpening opened = files.openForReading(name);
    ASSERT_GE(opened.file, 0) << opened.error;
    unsigned char buffer[16];
    // With no writer, read(2) on a FIFO returns 0 bytes, just as at the end of a regular file. The
    // status must tell the two apart.
    EXPECT_EQ(files.readFile(opened.file, buffer).status, con::FileChunk::Status::waiting);
    files.blockForFile(opened.file);
    EXPECT_EQ(wait.waitedOn, opened.file);

    // Opening for writing does not block, because the reading end is already open in this process.
    // That open end also keeps the two bytes in the pipe after the writer has closed.
    std::ofstream(name, std::ios::binary) << "Hi";
    EXPECT_EQ(readAll(files, opened.file), "Hi");
    files.closeFile(opened.file);
}

}  // namespace
