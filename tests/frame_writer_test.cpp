#include "console/frame_writer.hpp"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "console/cp437.hpp"
#include "console/screen.hpp"
#include "mini_terminal.hpp"

namespace {

using con::ColorDepth;
using con::FrameWriter;
using con::Screen;

// The shared terminal model; anything a frame may not contain fails the test.
struct MiniTerminal : test_support::MiniTerminal {
    using test_support::MiniTerminal::MiniTerminal;
    void feed(const std::string& bytes) { ASSERT_TRUE(test_support::MiniTerminal::feed(bytes)) << error(); }
};

// The terminal shows the text-mode model (its first `rows` rows): glyph and
// background everywhere, and foreground and blink where there is a glyph.
void expectShows(const MiniTerminal& term, const Screen& screen, int rows = con::kRows) {
    const std::optional<std::string> difference = term.difference(screen, rows);
    ASSERT_FALSE(difference) << *difference;
}

void put(Screen& s, int row, int col, int fg, int bg, const std::string& text) {
    s.locate(row, col);
    s.setColor(fg, bg);
    for (char c : text) s.writeByte(static_cast<std::uint8_t>(c));
}

TEST(FrameWriter, FirstFrameClearsAndDrawsEverythingThenNothingWhileUnchanged) {
    Screen s;
    put(s, 1, 1, 15, 1, "\x01\x02\x0f\xb0\xb1\xb2\xdb\xe4");
    FrameWriter w;
    const std::string first = w.frame(s, false);
    EXPECT_EQ(first.rfind("\x1b[?25l\x1b[0m\x1b[H\x1b[2J\x1b[0;97;44m", 0), 0u) << first;
    MiniTerminal term;
    term.feed(first);
    expectShows(term, s);
    EXPECT_EQ(term.at(1, 1).glyph, "\u263A");
    EXPECT_EQ(term.at(1, 8).glyph, "\u03A3");
    EXPECT_EQ(w.frame(s, false), "");
}

// The exact bytes of small changes: the cheapest move and only the colour
// parameters that change.
TEST(FrameWriter, SmallChangesGiveMinimalBytes) {
    Screen s;
    FrameWriter w;
    w.frame(s, false);

    put(s, 3, 5, 14, 1, "AB");
    EXPECT_EQ(w.frame(s, false), "\x1b[3;5H\x1b[93;44mAB");

    put(s, 3, 10, 14, 1, "C");  // same colours further along the row: a step right
    EXPECT_EQ(w.frame(s, false), "\x1b[3C" "C");

    put(s, 3, 5, 14, 1, "ab");  // the unchanged cell between is rewritten
    put(s, 3, 8, 14, 1, "x");
    EXPECT_EQ(w.frame(s, false), "\x1b[6Dab\x1b[C" "x");

    put(s, 4, 1, 4, 1, "Z");  // next row, column 1: CR LF; only the foreground changes
    EXPECT_EQ(w.frame(s, false), "\r\n\x1b[31mZ");

    put(s, 4, 2, 20, 1, "Y");  // blink switched on
    EXPECT_EQ(w.frame(s, false), "\x1b[5mY");

    put(s, 4, 3, 9, 0, " ");  // a space keeps its own foreground and blink too
    EXPECT_EQ(w.frame(s, false), "\x1b[94;40;25m ");
}

TEST(FrameWriter, CursorShownAtTheConsoleCursorAndInTheLastColumnWhenPending) {
    Screen s;
    FrameWriter w;
    w.frame(s, false);
    put(s, 2, 79, 7, 0, "ab");  // pending column 81
    MiniTerminal term;
    term.feed(w.frame(s, true));
    EXPECT_TRUE(term.cursorShown());
    EXPECT_EQ(term.row(), 2);
    EXPECT_EQ(term.col(), 80);

    s.locate(10, 20);
    const std::string moved = w.frame(s, true);
    EXPECT_EQ(moved, "\x1b[10;20H") << "only the move, the cursor stays shown";
    EXPECT_EQ(w.frame(s, false), "\x1b[?25l");
}

TEST(FrameWriter, GraphicsCellsAreTwoColumnsOverTheBackgroundInPaletteColourThree) {
    struct Case {
        int background, palette, backgroundSgr, inkSgr;
    };
    for (const Case c : {Case{1, 0, 44, 33}, Case{20, 1, 41, 97}, Case{9, 0, 104, 33}}) {
        Screen s;
        s.setGraphicsMode();
        s.setColor(c.background, c.palette);
        s.locate(2, 40);
        s.writeByte('Q');
        FrameWriter w;
        MiniTerminal term;
        const std::string bytes = w.frame(s, true);
        term.feed(bytes);
        const int bg = term.at(1, 1).bg;
        EXPECT_NE(bytes.find(std::to_string(c.backgroundSgr)), std::string::npos) << bytes;
        EXPECT_NE(bytes.find(";" + std::to_string(c.inkSgr) + ";"), std::string::npos) << bytes;
        EXPECT_EQ(term.at(2, 79).glyph, "Q");
        EXPECT_EQ(term.at(2, 79).bg, bg);
        EXPECT_EQ(term.at(2, 80).glyph, " ");
        EXPECT_EQ(term.at(2, 80).bg, bg);
        EXPECT_EQ(term.at(25, 80).bg, bg);
        EXPECT_EQ(term.col(), 79) << "the cursor stands on the left half of its cell";
    }
}

TEST(FrameWriter, TrueColourUsesTheExactPalette) {
    Screen s;
    FrameWriter w(ColorDepth::trueColor);
    w.frame(s, false);
    put(s, 1, 1, 14, 6, "#");
    EXPECT_EQ(w.frame(s, false), "\x1b[H\x1b[38;2;255;255;85;48;2;170;85;0m#");
}

TEST(FrameWriter, RepaintAndReleaseRedrawAndGiveTheTerminalBack) {
    Screen s;
    put(s, 5, 5, 12, 3, "hello");
    s.locate(7, 9);
    FrameWriter w;
    w.frame(s, true);
    MiniTerminal fresh;
    fresh.feed(w.repaint());
    expectShows(fresh, s);
    EXPECT_EQ(fresh.row(), 7);
    EXPECT_EQ(fresh.col(), 9);

    put(s, 5, 5, 12, 3, "H");
    s.locate(7, 9);
    w.frame(s, false);
    EXPECT_EQ(w.release(), "\x1b[0m\x1b[7;9H\x1b[?25h");
}

// On a window of 24 rows the picture is rows 1 to 24: nothing is drawn on
// row 25 and no move goes there (MiniTerminal fails on either), the cursor
// stays on row 24, and at the end a line feed puts what follows below the
// picture. Back at 25 rows everything is drawn again.
TEST(FrameWriter, TwentyFourRowsDrawTheViewportAndReleaseBelowIt) {
    Screen s;
    put(s, 1, 1, 14, 1, "top");
    put(s, 24, 75, 10, 2, "bottom");  // runs to (24, 80)
    s.locate(25, 3);
    FrameWriter w;
    w.setRows(24);
    MiniTerminal term(24);
    term.feed(w.frame(s, true));
    expectShows(term, s, 24);
    EXPECT_TRUE(term.cursorShown());
    EXPECT_EQ(term.row(), 24);
    EXPECT_EQ(term.col(), 3);

    put(s, 12, 40, 7, 0, "x");
    s.locate(25, 3);
    term.feed(w.frame(s, false));
    expectShows(term, s, 24);
    EXPECT_EQ(w.release(), "\x1b[0m\x1b[24;3H\n\x1b[?25h");

    FrameWriter onShownRow;
    onShownRow.setRows(24);
    s.locate(24, 3);
    MiniTerminal again(24);
    again.feed(onShownRow.frame(s, false));
    again.feed(onShownRow.release());
    EXPECT_EQ(again.row(), 24) << "a cursor on a shown row stays there";
    EXPECT_EQ(again.col(), 3);

    w.setRows(25);
    const std::string full = w.frame(s, false);
    EXPECT_NE(full.find("\x1b[2J"), std::string::npos) << "a change of rows redraws everything";
    MiniTerminal tall;
    tall.feed(full);
    expectShows(tall, s);
}

// Random edits of every kind, frame after frame: the terminal always ends up
// showing the model, in both colour depths.
TEST(FrameWriter, RandomEditsAlwaysLeaveTheTerminalShowingTheModel) {
    for (ColorDepth depth : {ColorDepth::basic, ColorDepth::trueColor}) {
        std::mt19937 rng(7);
        auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
        Screen s;
        FrameWriter w(depth);
        MiniTerminal term;
        for (int frame = 0; frame < 300; ++frame) {
            for (int edit = pick(0, 12); edit > 0; --edit) {
                std::string text(static_cast<std::size_t>(pick(1, 90)), ' ');
                for (char& c : text) c = static_cast<char>(pick(0, 3) == 0 ? ' ' : pick(0, 255));
                s.locate(pick(1, 25), pick(1, 80));
                s.setColor(pick(0, 31), pick(0, 15));
                if (pick(0, 1)) s.printText(text);
                else
                    for (char c : text) s.writeByte(static_cast<std::uint8_t>(c));
            }
            if (frame % 97 == 0) s.clear();
            term.feed(w.frame(s, pick(0, 1) == 1));
            ASSERT_NO_FATAL_FAILURE(expectShows(term, s)) << "frame " << frame;
        }
    }
}

}  // namespace
