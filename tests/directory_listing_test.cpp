// The directory listing's layout, over names the test terminal gives: columns,
// order, brackets, counts, the names the screen cannot show, and the pauses.
#include "console/directory_listing.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.hpp"
#include "console/keys.hpp"
#include "console/testing.hpp"

namespace {

std::string trimmed(const con::Screen& s, int row) {
    std::string text = con::rowText(s, row);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

struct Listing {
    con::ScriptedTerminal term;
    con::Console con{term};
};

const std::string kPath = "/tmp/vimba-dir-abc";

TEST(DirectoryListing, WideColumnsSortedWithDirectoriesInBracketsAndCounts) {
    con::DirectoryContents dir{kPath, true, {}};
    for (const char* name : {"b.txt", "a.txt", "\xc3\xa4iti", "bad\xff", "a-name-of-twenty-ch"})
        dir.entries.push_back({name, false});
    dir.entries.push_back({"sub", true});
    Listing l;
    con::listDirectory(l.con, dir);
    const con::Screen& s = l.con.screen();
    EXPECT_EQ(trimmed(s, 1), " Directory of " + kPath);
    EXPECT_EQ(trimmed(s, 2), "");
    // Bytes order: '-' < '.', and the a-umlaut (code page byte 0x84) last.
    EXPECT_EQ(trimmed(s, 3), "a-name-of-twenty-ch             a.txt           b.txt           bad?");
    EXPECT_EQ(trimmed(s, 4), "[sub]           \x84iti");
    EXPECT_EQ(trimmed(s, 5), "        5 file(s)");
    EXPECT_EQ(trimmed(s, 6), "        1 dir(s)");
    EXPECT_EQ(s.cursorRow(), 7);
    EXPECT_EQ(l.term.presents(), 0) << "a listing that fits never waits";
}

// Whatever the screen cannot show is '?', one for each byte that is not part
// of a character; characters the code page has are shown as its bytes.
TEST(DirectoryListing, NamesTheScreenCannotShow) {
    const std::pair<std::string, std::string> table[] = {
        {"tab\there", "tab?here"},
        {"del\x7f", "del?"},
        {"euro\xe2\x82\xac", "euro?"},
        {"cut\xe2\x96", "cut??"},
        {"overlong\xc0\xaf", "overlong??"},
        {"overlong3\xe0\x80\x80", "overlong3???"},
        {"surrogate\xed\xa0\x80", "surrogate???"},
        {"shade\xe2\x96\x91", "shade\xb0"},
    };
    for (const auto& [name, shown] : table) {
        SCOPED_TRACE(shown);
        Listing l;
        con::listDirectory(l.con, {kPath, true, {{name, false}}});
        EXPECT_EQ(trimmed(l.con.screen(), 3), shown);
    }
}

TEST(DirectoryListing, UnreadableDirectorySaysFileNotFound) {
    Listing l;
    con::listDirectory(l.con, {kPath + "/gone", false, {}});
    EXPECT_EQ(trimmed(l.con.screen(), 1), " Directory of " + kPath + "/gone");
    EXPECT_EQ(trimmed(l.con.screen(), 3), "File not found");
}

// runCommand lists what the terminal says the working directory holds.
TEST(DirectoryListing, RunCommandListsTheTerminalsWorkingDirectory) {
    Listing l;
    l.term.setDirectory({"/home/pelaaja", true, {{"kirja.txt", false}}});
    l.con.runCommand("dir /w /p");
    EXPECT_EQ(trimmed(l.con.screen(), 1), " Directory of /home/pelaaja");
    EXPECT_EQ(trimmed(l.con.screen(), 3), "kirja.txt");
    EXPECT_TRUE(l.term.commands().empty());
}

// 200 files make 40 lines of names: one pause, when the next line would push
// the header off the screen, wherever the listing started.
TEST(DirectoryListing, PausesAfterEachScreenfulUntilAKey) {
    con::DirectoryContents dir{kPath, true, {}};
    for (int i = 0; i < 200; ++i) dir.entries.push_back({"f" + std::to_string(1000 + i), false});
    for (const int startRow : {1, 10}) {
        SCOPED_TRACE(startRow);
        Listing paused;
        paused.con.locate(startRow, 1);
        EXPECT_THROW(con::listDirectory(paused.con, dir), con::ScriptExhausted);
        const con::Screen& s = paused.con.screen();
        EXPECT_EQ(trimmed(s, 1), " Directory of " + kPath);
        EXPECT_EQ(trimmed(s, 24), "Press any key to continue . . .");
        EXPECT_EQ(trimmed(s, 23).substr(0, 5), "f1100") << "21 lines of names shown so far";

        Listing whole;
        whole.con.locate(startRow, 1);
        whole.term.script("x");
        con::listDirectory(whole.con, dir);
        EXPECT_TRUE(whole.term.scriptDone());
        EXPECT_EQ(trimmed(whole.con.screen(), 23), "        0 dir(s)");
        EXPECT_EQ(trimmed(whole.con.screen(), 22), "      200 file(s)");
        EXPECT_EQ(trimmed(whole.con.screen(), 21).substr(0, 5), "f1195");
    }
}

// Esc at a pause ends the listing there, at the first pause or a later one;
// the names after it and the counts are never printed.
TEST(DirectoryListing, EscAtAPauseEndsTheListing) {
    con::DirectoryContents dir{kPath, true, {}};
    for (int i = 0; i < 400; ++i) dir.entries.push_back({"f" + std::to_string(1000 + i), false});
    const struct {
        std::vector<std::string> keys;
        const char* lastNames;  // the line right above the pause
    } cases[] = {{{con::keys::esc}, "f1100"}, {{"x", con::keys::esc}, "f1215"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys.size());
        Listing l;
        for (const std::string& key : c.keys) l.term.script(key);
        con::listDirectory(l.con, dir);
        EXPECT_TRUE(l.term.scriptDone());
        const con::Screen& s = l.con.screen();
        EXPECT_EQ(trimmed(s, 23), "Press any key to continue . . .");
        EXPECT_EQ(trimmed(s, 22).substr(0, 5), c.lastNames);
        EXPECT_EQ(trimmed(s, 24), "");
        EXPECT_EQ(s.cursorRow(), 24);
        EXPECT_EQ(s.cursorCol(), 1);
        for (int row = 1; row <= con::kViewportRows; ++row)
            EXPECT_EQ(trimmed(s, row).find("file(s)"), std::string::npos) << row;
    }
}

}  // namespace
