// The directory listing's reads of a real directory: raw names, which are
// directories, and a directory that cannot be read.
#include "system/directory_reader.hpp"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Gives each test a directory of its own, removed with its contents when the test leaves scope,
// even through a failed ASSERT.
struct TempDir {
    TempDir() {
        std::string tmpl = (fs::temp_directory_path() / "vimba-dir-XXXXXX").string();
        // mkdtemp replaces the X's in place, so it needs a writable buffer; path copies the result
        // before tmpl is destroyed.
        path = mkdtemp(tmpl.data());
    }
    ~TempDir() { fs::remove_all(path); }
    // The temporary stream closes at the end of the statement, so the file is on disk before any
    // read.
    void file(const std::string& name) const { std::ofstream(path / name) << "x"; }
    fs::path path;
};

TEST(DirectoryReader, NamesAsOnDiskWithDirectoriesMarked) {
    TempDir dir;
    for (const char* name : {"b.txt", "\xc3\xa4iti", "bad\xff"}) dir.file(name);
    fs::create_directory(dir.path / "sub");
    fs::create_directory_symlink(dir.path / "sub", dir.path / "link");
    // The target is never made: a link counts as a directory only when it leads to one.
    fs::create_symlink(dir.path / "nowhere", dir.path / "dangling");
    con::DirectoryContents got = con::readDirectory(dir.path);
    EXPECT_EQ(got.path, dir.path.string());
    EXPECT_TRUE(got.readable);
    std::vector<std::pair<std::string, bool>> entries;
    for (const con::DirectoryEntry& e : got.entries) entries.emplace_back(e.name, e.directory);
    // Directory order is unspecified. Strings compare as unsigned bytes, so the name starting with
    // 0xC3 sorts after "sub".
    std::sort(entries.begin(), entries.end());
    const std::vector<std::pair<std::string, bool>> want = {
        {"b.txt", false}, {"bad\xff", false}, {"dangling", false}, {"link", true}, {"sub", true}, {"\xc3\xa4iti", false},
    };
    EXPECT_EQ(entries, want);
}

TEST(DirectoryReader, MissingDirectoryIsUnreadable) {
    TempDir dir;
    const con::DirectoryContents got = con::readDirectory(dir.path / "gone");
    EXPECT_FALSE(got.readable);
    EXPECT_TRUE(got.entries.empty());
    EXPECT_EQ(got.path, (dir.path / "gone").string());
}

}  // namespace
