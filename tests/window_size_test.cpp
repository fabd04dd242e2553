// The rows a screen needs on a terminal and the notice of a window too small.
#include "console/window_size.hpp"

#include <gtest/gtest.h>

#include <string>

#include "console/screen.hpp"

namespace {

using con::Screen;
using con::WindowSize;

TEST(WindowSize, RowTwentyFiveIsNeededOnlyWhileItShowsSomething) {
    const struct {
        const char* what;
        // The drawing steps capture nothing, which is what lets the lambdas convert to this plain
        // function pointer.
        void (*draw)(Screen&);
        int rows;
    } cases[] = {
        {"a fresh screen", [](Screen&) {}, 24},
        {"everything on rows 1 to 24, scrolled and cleared in colour",
         [](Screen& s) {
             s.setColor(14, 4);
             s.clear();
             // Thirty lines are more than 24 rows hold, so the text scrolls; neither that nor the
             // coloured clear may mark row 25.
             for (int i = 0; i < 30; ++i) s.printText("rivi");
         },
         24},
        {"the cursor alone on row 25", [](Screen& s) { s.locate(25, 40); }, 24},
        {"a letter on row 25", [](Screen& s) {
             // Column 80 is the row's last cell, so a search that stopped a column early would
             // miss the letter.
             s.locate(25, 80);
             s.writeByte('x');
         }, 25},
        {"a space in other colours on row 25", [](Screen& s) {
             // The glyph is blank, but background 1 makes the cell visible.
             s.setColor(7, 1);
             s.locate(25, 1);
             s.writeByte(' ');
         }, 25},
        {"a blinking space on row 25", [](Screen& s) {
             // 23 is 16 + 7, so only the blinking sets this cell apart from a grey on black space.
             s.setColor(23, 0);
             s.locate(25, 1);
             s.writeByte(' ');
         }, 25},
        {"the graphics mode over a red background", [](Screen& s) {
             s.setGraphicsMode();
             s.setColor(4, 0);
             s.printText("voitto");
         }, 24},
        {"a letter on row 25 in graphics mode", [](Screen& s) {
             s.setGraphicsMode();
             s.locate(25, 40);
             s.writeByte('Z');
         }, 25},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Screen s;
        c.draw(s);
        EXPECT_EQ(con::rowsNeeded(s), c.rows);
    }
}

TEST(WindowSize, AWindowFitsWithEightyColumnsAndTheRowsNeeded) {
    // Sizes are given as rows, then columns; the second argument is the number of rows needed.
    EXPECT_TRUE(con::windowFits({24, 80}, 24));
    EXPECT_TRUE(con::windowFits({50, 132}, 25));
    EXPECT_TRUE(con::windowFits({0, 0}, 25)) << "a window that tells no size";
    EXPECT_FALSE(con::windowFits({24, 80}, 25));
    EXPECT_FALSE(con::windowFits({23, 80}, 24));
    // Spare rows do not make up for a missing column.
    EXPECT_FALSE(con::windowFits({40, 79}, 24));
}

TEST(WindowSize, NoticeNamesTheSizesAndTheWayOutInFinnishAndEnglish) {
    // The notice puts columns first, so {23, 80} reads as 80 x 23.
    EXPECT_EQ(con::sizeNotice("vimba", 24, {23, 80}),
              "vimba tarvitsee 80 x 24 merkin ikkunan (nyt 80 x 23). Lopetus: Ctrl-C.\r\n"
              "vimba needs a window of 80 x 24 characters (now 80 x 23). To quit: Ctrl-C.");
    // A narrow window gets the same words on more lines, none reaching its
    // last column.
    const std::string narrow = con::sizeNotice("selain", 25, {20, 30});
    EXPECT_EQ(narrow,
              "selain tarvitsee 80 x 25\r\nmerkin ikkunan (nyt 30 x 20).\r\nLopetus: Ctrl-C.\r\n"
              "selain needs a window of 80 x\r\n25 characters (now 30 x 20).\r\nTo quit: Ctrl-C.");
    // At one column no word fits, so each break must still be followed by a word, or two breaks
    // would meet and leave an empty line.
    EXPECT_EQ(con::sizeNotice("mainos", 24, {1, 1}).find("\r\n\r\n"), std::string::npos)
        << "no empty lines even in the smallest window";
}

}  // namespace
