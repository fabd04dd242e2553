// The screen model: cursor, wrapping, the fit test, scrolling of rows 1-24,
// print zones, colours, graphics mode and the pulling of bad values into range.
#include "console/screen.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/testing.hpp"

namespace {

using con::Screen;

struct Pos {
    int row;
    int col;
};

std::string letters(std::size_t n) {
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s += static_cast<char>('a' + i % 26);
    return s;
}

void expectCursor(const Screen& s, Pos p) {
    EXPECT_EQ(s.cursorRow(), p.row);
    EXPECT_EQ(s.cursorCol(), p.col);
}

// Checks that `text` lies on the screen from `from` on, wrapping at the last
// column.
void expectTextAt(const Screen& s, const std::string& text, Pos from) {
    Pos p = from;
    for (char c : text) {
        ASSERT_EQ(s.at(p.row, p.col).byte, static_cast<std::uint8_t>(c))
            << "at (" << p.row << ", " << p.col << ")\n" << con::snapshot(s);
        if (++p.col > s.width()) p = {p.row + 1, 1};
    }
}

// Marks every row with its own letter so that scrolling shows.
void fillRows(Screen& s) {
    for (int row = 1; row <= con::kRows; ++row) {
        s.locate(row, 1);
        s.writeByte(static_cast<std::uint8_t>('A' + row - 1));
    }
}

TEST(ScreenPrint, FitTestAndWrap) {
    struct Case {
        Pos start;
        std::size_t length;
        Pos textAt;
        Pos cursorAfter;
    };
    const Case cases[] = {
        {{3, 75}, 10, {4, 1}, {5, 1}},    // does not fit: starts on the next line
        {{3, 71}, 10, {3, 71}, {4, 1}},   // fits exactly, one newline only
        {{1, 1}, 80, {1, 1}, {2, 1}},     // a full row leaves no blank line
        {{1, 1}, 100, {1, 1}, {3, 1}},    // at column 1 a long text just wraps
        {{5, 80}, 1, {5, 80}, {6, 1}},    // last column, one byte fits
        {{5, 80}, 2, {6, 1}, {7, 1}},
        {{5, 10}, 0, {5, 10}, {6, 1}},    // empty text only ends the line
        {{5, 2}, 100, {6, 1}, {8, 1}},    // too long for any line, moved first
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "start (" << c.start.row << ", " << c.start.col
                                        << "), length " << c.length);
        Screen s;
        s.locate(c.start.row, c.start.col);
        const std::string text = letters(c.length);
        s.printText(text);
        expectTextAt(s, text, c.textAt);
        expectCursor(s, c.cursorAfter);
        if (c.textAt.row != c.start.row) {
            EXPECT_EQ(s.at(c.start.row, c.start.col).byte, ' ');
        }
    }
}

TEST(ScreenPrint, PendingColumnAfterLastColumn) {
    Screen s;
    s.locate(7, 79);
    s.writeByte('x');
    s.writeByte('y');
    expectCursor(s, {7, 81});  // shown in column 80, next byte goes to row 8
    s.writeByte('z');
    EXPECT_EQ(s.at(7, 80).byte, 'y');
    EXPECT_EQ(s.at(8, 1).byte, 'z');
    expectCursor(s, {8, 2});
}

TEST(ScreenPrint, NumbersKeepTheirSignPlaceAndATrailingSpace) {
    struct Case {
        double value;
        Pos start;
        std::string text;
        Pos textAt;
    };
    const Case cases[] = {
        {0, {1, 1}, " 0 ", {1, 1}},
        {7, {1, 1}, " 7 ", {1, 1}},
        {-3, {1, 1}, "-3 ", {1, 1}},
        {12, {2, 79}, " 12 ", {3, 1}},   // four bytes do not fit in two columns
        {-3, {2, 78}, "-3 ", {2, 78}},   // three bytes fit in three
        {0.5, {1, 1}, " .5 ", {1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "value " << c.value);
        Screen s;
        s.locate(c.start.row, c.start.col);
        s.printNumber(c.value);
        expectTextAt(s, c.text, c.textAt);
        expectCursor(s, {c.textAt.row + 1, 1});
    }
}

TEST(ScreenPrint, ZonesOf14Columns) {
    struct Case {
        Pos start;
        std::size_t length;
        Pos cursorAfter;
    };
    const Case cases[] = {
        {{15, 1}, 12, {15, 15}},
        {{15, 1}, 16, {15, 29}},
        {{15, 1}, 0, {15, 15}},
        {{15, 1}, 14, {15, 29}},   // a text that fills its zone goes to the next
        {{15, 43}, 13, {15, 57}},  // the last zone still has 14 columns after it
        {{15, 57}, 0, {16, 1}},    // from column 57 on, always a newline
        {{15, 57}, 5, {16, 1}},
        {{15, 70}, 11, {16, 1}},   // ends in the pending column
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "start (" << c.start.row << ", " << c.start.col
                                        << "), length " << c.length);
        Screen s;
        s.setColor(1, 6);
        s.locate(c.start.row, c.start.col);
        const std::string text = letters(c.length);
        s.printTextZone(text);
        expectCursor(s, c.cursorAfter);
        if (c.cursorAfter.row == c.start.row) {
            // The gap up to the zone is spaces in the current colours.
            for (int col = c.start.col + static_cast<int>(c.length); col < c.cursorAfter.col; ++col)
                EXPECT_EQ(s.at(c.start.row, col), (con::Cell{' ', 1, 6, false})) << "column " << col;
        }
    }
}

TEST(ScreenScroll, Row24ScrollsTheViewportOnly) {
    Screen s;
    fillRows(s);
    s.setColor(7, 1);
    s.locate(24, 5);
    s.printText("hi");
    for (int row = 1; row <= 22; ++row) EXPECT_EQ(s.at(row, 1).byte, 'A' + row) << "row " << row;
    EXPECT_EQ(s.at(23, 1).byte, 'X');
    EXPECT_EQ(s.at(23, 5).byte, 'h');
    EXPECT_EQ(s.at(24, 1), (con::Cell{' ', 7, 1, false}));  // blank in the current colours
    EXPECT_EQ(s.at(24, 80), (con::Cell{' ', 7, 1, false}));
    EXPECT_EQ(s.at(25, 1).byte, 'Y');
    expectCursor(s, {24, 1});
}

TEST(ScreenScroll, Row25IsWrittenThenTheViewportScrolls) {
    Screen s;
    fillRows(s);
    s.locate(25, 3);
    s.printText("end");
    EXPECT_EQ(con::rowText(s, 25).substr(0, 6), "Y end ");
    EXPECT_EQ(s.at(1, 1).byte, 'B');
    EXPECT_EQ(s.at(23, 1).byte, 'X');
    EXPECT_EQ(s.at(24, 1).byte, ' ');
    expectCursor(s, {24, 1});
}

TEST(ScreenScroll, ClearKeepsRow25) {
    Screen s;
    fillRows(s);
    s.setColor(2, 4);
    s.locate(10, 10);
    s.clear();
    for (int row = 1; row <= 24; ++row) {
        EXPECT_EQ(s.at(row, 1), (con::Cell{' ', 2, 4, false})) << "row " << row;
        EXPECT_EQ(s.at(row, 80), (con::Cell{' ', 2, 4, false})) << "row " << row;
    }
    EXPECT_EQ(s.at(25, 1), (con::Cell{'Y', 7, 0, false}));
    expectCursor(s, {1, 1});
}

TEST(ScreenColor, TextModeColours) {
    struct Case {
        const char* what;
        void (*apply)(Screen&);
        con::Cell written;
    };
    const Case cases[] = {
        {"start", [](Screen&) {}, {'x', 7, 0, false}},
        {"omitted background stays",
         [](Screen& s) {
             s.setColor(4, 2);
             s.setColor(14);
         },
         {'x', 14, 2, false}},
        {"16 and up blink, background shown modulo 8", [](Screen& s) { s.setColor(20, 8); },
         {'x', 4, 0, true}},
        {"top of the ranges", [](Screen& s) { s.setColor(31, 15); }, {'x', 15, 7, true}},
        {"too large pulled to 31 and 15", [](Screen& s) { s.setColor(40, 99); }, {'x', 15, 7, true}},
        {"negative pulled to 0", [](Screen& s) { s.setColor(-5, -1); }, {'x', 0, 0, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Screen s;
        c.apply(s);
        s.writeByte('x');
        EXPECT_EQ(s.at(1, 1), c.written);
    }
}

TEST(ScreenPosition, OutOfRangeIsPulledToTheEdge) {
    struct Case {
        Pos asked;
        Pos got;
    };
    const Case cases[] = {
        {{0, 0}, {1, 1}},     {{-7, 40}, {1, 40}}, {{26, 81}, {25, 80}},
        {{25, 80}, {25, 80}}, {{1000, -1000}, {25, 1}},
    };
    for (const Case& c : cases) {
        Screen s;
        s.locate(c.asked.row, c.asked.col);
        expectCursor(s, c.got);
        s.writeByte('q');  // never outside the screen
        EXPECT_EQ(s.at(c.got.row, c.got.col).byte, 'q');
    }
    Screen g;
    g.setGraphicsMode();
    g.locate(3, 60);
    expectCursor(g, {3, 40});
}

TEST(ScreenGraphics, FortyColumnsInPaletteColour3) {
    Screen s;
    fillRows(s);
    s.setColor(14, 1);
    s.locate(9, 9);
    s.setGraphicsMode();
    EXPECT_EQ(s.mode(), con::Mode::graphics);
    EXPECT_EQ(s.width(), 40);
    expectCursor(s, {1, 1});
    EXPECT_EQ(s.at(25, 1).byte, ' ');  // the whole screen is cleared, row 25 too

    const std::string text = letters(54);
    s.printText(text);
    expectTextAt(s, text, {1, 1});
    EXPECT_EQ(s.at(2, 14).byte, text.back());
    expectCursor(s, {3, 1});
    EXPECT_EQ(s.at(1, 1).fg, 3);
    EXPECT_FALSE(s.at(1, 1).blink);
    EXPECT_EQ(con::rowText(s, 1).size(), 40U);

    s.locate(24, 39);
    s.printText("abc");  // does not fit in 2 columns: moved, then scrolled
    EXPECT_EQ(con::rowText(s, 23).substr(0, 3), "abc");
    expectCursor(s, {24, 1});
}

TEST(ScreenGraphics, ColourSelectsBackgroundAndPalette) {
    Screen s;
    s.setGraphicsMode();
    s.setColor(20, 1);
    EXPECT_EQ(s.graphicsBackground(), 4);
    EXPECT_EQ(s.palette(), 1);
    s.setColor(9);  // one argument: the background only
    EXPECT_EQ(s.graphicsBackground(), 9);
    EXPECT_EQ(s.palette(), 1);
    s.setColor(-3, 6);
    EXPECT_EQ(s.graphicsBackground(), 0);
    EXPECT_EQ(s.palette(), 0);
    s.writeByte('x');
    EXPECT_EQ(s.at(1, 1).fg, 3);
}

}  // namespace
