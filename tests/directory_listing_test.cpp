#include "console/directory_listing.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "console/console.hpp"
#include "console/testing.hpp"

namespace {

namespace fs = std::filesystem;

struct TempDir {
    TempDir() {
        std::string tmpl = (fs::temp_directory_path() / "vimba-dir-XXXXXX").string();
        path = mkdtemp(tmpl.data());
    }
    ~TempDir() { fs::remove_all(path); }
    void file(const std::string& name) const { std::ofstream(path / name) << "x"; }
    fs::path path;
};

std::string trimmed(const con::Screen& s, int row) {
    std::string text = con::rowText(s, row);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

struct Listing {
    con::ScriptedTerminal term;
    con::Console con{term};
};

TEST(DirectoryListing, WideColumnsSortedWithDirectoriesInBracketsAndCounts) {
    TempDir dir;
    for (const char* name : {"b.txt", "a.txt", "\xc3\xa4iti", "bad\xff", "a-name-of-twenty-ch"}) dir.file(name);
    fs::create_directory(dir.path / "sub");
    Listing l;
    con::listDirectory(l.con, dir.path);
    const con::Screen& s = l.con.screen();
    EXPECT_EQ(trimmed(s, 1), " Directory of " + dir.path.string());
    EXPECT_EQ(trimmed(s, 2), "");
    // Bytes order: '-' < '.', and the a-umlaut (code page byte 0x84) last.
    EXPECT_EQ(trimmed(s, 3), "a-name-of-twenty-ch             a.txt           b.txt           bad?");
    EXPECT_EQ(trimmed(s, 4), "[sub]           \x84iti");
    EXPECT_EQ(trimmed(s, 5), "        5 file(s)");
    EXPECT_EQ(trimmed(s, 6), "        1 dir(s)");
    EXPECT_EQ(s.cursorRow(), 7);
    EXPECT_EQ(l.term.presents(), 0) << "a listing that fits never waits";
}

TEST(DirectoryListing, MissingDirectorySaysSo) {
    TempDir dir;
    Listing l;
    con::listDirectory(l.con, dir.path / "gone");
    EXPECT_EQ(trimmed(l.con.screen(), 3), "File not found");
}

// 200 files make 40 lines of names: one pause, when the next line would push
// the header off the screen, wherever the listing started.
TEST(DirectoryListing, PausesAfterEachScreenfulUntilAKey) {
    TempDir dir;
    for (int i = 0; i < 200; ++i) dir.file("f" + std::to_string(1000 + i));
    for (const int startRow : {1, 10}) {
        SCOPED_TRACE(startRow);
        Listing paused;
        paused.con.locate(startRow, 1);
        EXPECT_THROW(con::listDirectory(paused.con, dir.path), con::ScriptExhausted);
        const con::Screen& s = paused.con.screen();
        EXPECT_EQ(trimmed(s, 1), " Directory of " + dir.path.string());
        EXPECT_EQ(trimmed(s, 24), "Press any key to continue . . .");
        EXPECT_EQ(trimmed(s, 23).substr(0, 5), "f1100") << "21 lines of names shown so far";

        Listing whole;
        whole.con.locate(startRow, 1);
        whole.term.script("x");
        con::listDirectory(whole.con, dir.path);
        EXPECT_TRUE(whole.term.scriptDone());
        EXPECT_EQ(trimmed(whole.con.screen(), 23), "        0 dir(s)");
        EXPECT_EQ(trimmed(whole.con.screen(), 22), "      200 file(s)");
        EXPECT_EQ(trimmed(whole.con.screen(), 21).substr(0, 5), "f1195");
    }
}

}  // namespace
