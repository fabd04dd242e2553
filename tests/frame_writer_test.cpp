#include "console/frame_writer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "console/screen.hpp"
#include "console/testing.hpp"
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

// The terminal shows the text-mode model (its first `rows` rows) as the eye
// sees it, and nothing beyond the picture.
void expectShows(const MiniTerminal& term, const Screen& screen, int rows = con::kRows) {
    const std::optional<std::string> difference = term.difference(screen, rows);
    ASSERT_FALSE(difference) << *difference;
}

void put(Screen& s, int row, int col, int fg, int bg, const std::string& text) {
    s.locate(row, col);
    s.setColor(fg, bg);
    for (char c : text) s.writeByte(static_cast<std::uint8_t>(c));
}

// A terminal that shows something else in colours of its own, on the picture
// and beyond it, before the writer's first frame.
MiniTerminal scribbled(int rows = con::kRows + 1, int cols = con::kTerminalColumns + 2) {
    MiniTerminal term(rows, cols);
    term.feed("\x1b[0;93;45mleft over\x1b[12;70H" + std::string(10, '#') + "\x1b[5;104m");
    for (int row = 1; row <= std::min(rows, con::kRows); ++row) term.feed("\x1b[" + std::to_string(row) + ";79Hxy");
    return term;
}

TEST(FrameWriter, FirstFrameDrawsOverWhateverWasShownThenNothingWhileUnchanged) {
    Screen s;
    put(s, 1, 1, 15, 1, "\x01\x02\x0f\xb0\xb1\xb2\xdb\xe4");
    FrameWriter w;
    MiniTerminal term = scribbled();
    const std::string first = w.frame(s, false);
    term.feed(first);
    expectShows(term, s);
    EXPECT_FALSE(term.cursorShown());
    EXPECT_EQ(term.at(1, 1).glyph, "\u263A");
    EXPECT_EQ(term.at(1, 8).glyph, "\u03A3");
    // A clear, one colour and the eight glyphs (three bytes each at most),
    // then each row made black by one erase and one step down, not the
    // 2,000 cells one by one.
    EXPECT_LE(first.size(), 16u + 24u + con::kRows * 8u) << first;
    EXPECT_EQ(w.frame(s, false), "");
}

// Small changes cost few bytes: the cheapest move and only the colour
// parameters that change. Each bound is what the cheapest way known takes;
// any way as cheap that draws the same picture is as good.
TEST(FrameWriter, SmallChangesCostFewBytes) {
    struct Put {
        int row, col, fg, bg;
        std::string text;
    };
    struct Step {
        const char* what;
        std::vector<Put> puts;
        std::size_t most;
    };
    const Step steps[] = {
        {"two glyphs in new colours", {{3, 5, 14, 1, "AB"}}, 16},  // a move, both colours, the glyphs
        {"same colours further along the row", {{3, 10, 14, 1, "C"}}, 5},  // a step right
        {"one unchanged cell between two changes", {{3, 5, 14, 1, "ab"}, {3, 8, 14, 1, "x"}}, 10},
        {"next row, column 1, another foreground", {{4, 1, 4, 1, "Z"}}, 8},
        {"blink switched on", {{4, 2, 20, 1, "Y"}}, 5},
        {"a space in another foreground on the same background", {{4, 3, 9, 0, " "}}, 0},
        {"a new background: the foreground stays as it is", {{4, 3, 9, 2, " "}}, 9},
    };
    Screen s;
    FrameWriter w;
    MiniTerminal term;
    term.feed(w.frame(s, false));
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        for (const Put& p : step.puts) put(s, p.row, p.col, p.fg, p.bg, p.text);
        const std::string bytes = w.frame(s, false);
        term.feed(bytes);
        ASSERT_NO_FATAL_FAILURE(expectShows(term, s));
        EXPECT_LE(bytes.size(), step.most) << bytes;
    }
}

// Any one cell changed, anywhere, in any look: the picture is right and the
// frame holds a move, a colour change and the glyph, no more.
TEST(FrameWriter, OneChangedCellCostsAMoveAColourAndAGlyph) {
    // ESC[25;80H, ESC[97;104;5m, a glyph of three bytes in UTF-8.
    constexpr std::size_t kMost = 8 + 11 + 3;
    std::mt19937 rng(11);
    auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (const bool exact : {false, true}) {
        SCOPED_TRACE(exact ? "exact fit" : "larger terminal");
        Screen s;
        for (int row = 1; row <= con::kRows; ++row)
            put(s, row, 1, pick(0, 31), pick(0, 15), std::string(static_cast<std::size_t>(pick(0, 80)), 'o'));
        FrameWriter w;
        w.setExactFit(exact);
        MiniTerminal term = exact ? MiniTerminal(con::kRows, con::kTerminalColumns) : MiniTerminal();
        term.feed(w.frame(s, false));
        for (int change = 0; change < 400; ++change) {
            put(s, pick(1, 25), pick(1, 80), pick(0, 31), pick(0, 15),
                std::string(1, static_cast<char>(pick(0, 3) == 0 ? ' ' : pick(0, 255))));
            const std::string bytes = w.frame(s, false);
            term.feed(bytes);
            ASSERT_NO_FATAL_FAILURE(expectShows(term, s)) << "change " << change;
            ASSERT_LE(bytes.size(), kMost) << "change " << change << ": " << bytes;
        }
    }
}

// Blank cells (bytes 0, 32 and 255) compare by background and blink alone;
// a run of them is written as spaces, erased cell by cell or erased to the
// end of the line, whichever is shortest. Only blanks in black are erased (a
// multiplexer reports erased cells as black: MiniTerminal fails otherwise),
// and only a terminal exactly the picture's size is erased to the end of the
// line (on a larger one the erase would colour what lies beyond).
TEST(FrameWriter, BlanksCompareByWhatShowsAndRunsAreErasedOnlyInBlack) {
    struct Case {
        const char* what;
        int row, col, fg, bg;
        std::string text;
        std::string before;  // what the row held
        std::size_t loose;   // the most bytes on a larger terminal
        std::size_t exact;   // on one of exactly 80 x 25, cleared with the cursor at 1,1
    };
    const std::string glyphs(80, 'x');
    const Case cases[] = {
        {"another foreground on spaces", 2, 5, 14, 0, "   ", "", 0, 0},
        {"bytes 0 and 255 over spaces", 2, 5, 7, 0, std::string("\0\xff\0", 3), "", 0, 0},
        {"blinking spaces", 2, 5, 23, 0, "  ", "", 12, 11},
        {"three spaces in a new background", 2, 5, 7, 3, "   ", "", 14, 13},
        {"a run of ten in colour, written", 2, 5, 7, 3, std::string(10, ' '), "", 21, 20},
        {"a run to the end of the row in colour, written", 2, 41, 7, 3, std::string(40, ' '), "", 52, 51},
        {"a run in colour broken by a glyph", 2, 1, 7, 3, std::string(8, ' ') + "x" + std::string(8, '\xff'), "", 26,
         23},
        // A move and an erase of so many cells, or one to the line's end.
        {"ten black blanks over glyphs", 2, 5, 7, 0, std::string(10, ' '), glyphs, 11, 11},
        {"black blanks over glyphs to the end of the row", 2, 41, 7, 0, std::string(40, ' '), glyphs, 12, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const bool exact : {false, true}) {
            SCOPED_TRACE(exact ? "exact fit" : "larger terminal");
            Screen s;
            FrameWriter w;
            w.setExactFit(exact);
            MiniTerminal term = exact ? MiniTerminal(con::kRows, con::kTerminalColumns) : MiniTerminal();
            if (!c.before.empty()) put(s, c.row, 1, 14, 0, c.before);
            term.feed(w.frame(s, false));
            put(s, c.row, c.col, c.fg, c.bg, c.text);
            const std::string bytes = w.frame(s, false);
            term.feed(bytes);
            ASSERT_NO_FATAL_FAILURE(expectShows(term, s));
            EXPECT_LE(bytes.size(), exact ? c.exact : c.loose) << bytes;
        }
    }
}

// The first frame, and a screen cleared into black: one clear on a terminal
// of the picture's size, then only the glyphs. A screen cleared into another
// colour is written out in spaces (MiniTerminal fails on an erase in it).
TEST(FrameWriter, ClearIntoBlackIsOneClearAndTheGlyphsOtherColoursAreWritten) {
    Screen s;
    s.setColor(14, 0);
    s.clear();
    put(s, 25, 1, 7, 0, "row 25");
    put(s, 3, 3, 14, 0, "Hei");
    FrameWriter w;
    w.setExactFit(true);
    MiniTerminal term = scribbled(con::kRows, con::kTerminalColumns);
    const std::string first = w.frame(s, false);
    term.feed(first);
    expectShows(term, s);
    // The cursor hidden, the pen, the clear, two moves, two colours, 9 glyphs.
    EXPECT_LE(first.size(), 53u) << first;

    s.setColor(15, 4);
    s.clear();
    put(s, 12, 30, 10, 4, "Uusi v\xe4ri");
    const std::string cleared = w.frame(s, false);
    term.feed(cleared);
    expectShows(term, s);

    s.setColor(7, 0);
    s.clear();
    const std::string black = w.frame(s, false);
    term.feed(black);
    expectShows(term, s);
    EXPECT_LT(black.size(), 40u) << black;
}

TEST(FrameWriter, CursorShownAtTheConsoleCursorAndInTheLastColumnWhenPending) {
    Screen s;
    FrameWriter w;
    MiniTerminal term;
    term.feed(w.frame(s, false));
    put(s, 2, 79, 7, 0, "ab");  // pending column 81
    term.feed(w.frame(s, true));
    EXPECT_TRUE(term.cursorShown());
    EXPECT_EQ(term.row(), 2);
    EXPECT_EQ(term.col(), 80);

    s.locate(10, 20);
    const std::string moved = w.frame(s, true);
    term.feed(moved);
    EXPECT_TRUE(term.cursorShown());
    EXPECT_EQ(term.row(), 10);
    EXPECT_EQ(term.col(), 20);
    EXPECT_LE(moved.size(), 8u) << "only the move, the cursor stays shown: " << moved;

    const std::string hidden = w.frame(s, false);
    term.feed(hidden);
    EXPECT_FALSE(term.cursorShown());
    EXPECT_LE(hidden.size(), 6u) << hidden;
}

TEST(FrameWriter, GraphicsCellsAreTwoColumnsOverTheBackgroundInPaletteColourThree) {
    struct Case {
        int background, palette;
        int shownBackground, ink;  // PC colours
    };
    for (const Case c : {Case{1, 0, 1, 6}, Case{20, 1, 4, 15}, Case{9, 0, 9, 6}}) {
        SCOPED_TRACE(c.background);
        Screen s;
        s.setGraphicsMode();
        s.setColor(c.background, c.palette);
        s.locate(2, 40);
        s.writeByte('Q');
        FrameWriter w;
        MiniTerminal term;
        term.feed(w.frame(s, true));
        EXPECT_EQ(term.at(2, 79).glyph, "Q");
        EXPECT_EQ(term.at(2, 79).fg, c.ink);
        EXPECT_EQ(term.at(2, 80).glyph, " ");
        for (const auto& [row, col] : {std::pair{1, 1}, std::pair{2, 79}, std::pair{2, 80}, std::pair{25, 80}})
            EXPECT_EQ(term.at(row, col).bg, c.shownBackground) << row << "," << col;
        EXPECT_EQ(term.col(), 79) << "the cursor stands on the left half of its cell";
    }
}

TEST(FrameWriter, TrueColourUsesTheExactPalette) {
    Screen s;
    FrameWriter w(ColorDepth::trueColor);
    MiniTerminal term;  // takes only the 16 PC colours' exact values
    term.feed(w.frame(s, false));
    put(s, 1, 1, 14, 6, "#");
    const std::string bytes = w.frame(s, false);
    term.feed(bytes);
    expectShows(term, s);
    EXPECT_EQ(term.at(1, 1).fg, 14);
    EXPECT_EQ(term.at(1, 1).bg, 6);
    EXPECT_LE(bytes.size(), 36u) << bytes;  // home, both colours in 24 bits, the glyph
}

TEST(FrameWriter, RepaintAndReleaseRedrawAndGiveTheTerminalBack) {
    Screen s;
    put(s, 5, 5, 12, 3, "hello");
    s.locate(7, 9);
    FrameWriter w;
    w.frame(s, true);
    MiniTerminal fresh = scribbled();
    fresh.feed(w.repaint());
    expectShows(fresh, s);
    EXPECT_EQ(fresh.row(), 7);
    EXPECT_EQ(fresh.col(), 9);

    put(s, 5, 5, 12, 3, "H");
    s.locate(7, 9);
    fresh.feed(w.frame(s, false));
    fresh.feed(w.release());
    EXPECT_TRUE(fresh.cursorShown());
    EXPECT_EQ(fresh.row(), 7);
    EXPECT_EQ(fresh.col(), 9);
    fresh.feed("z");
    EXPECT_EQ(fresh.at(7, 9).fg, -1) << "the terminal's own colours again";
    EXPECT_EQ(fresh.at(7, 9).bg, -1);
}

// A writer looks again only at the rows whose cells changed since the last
// frame, whichever screen object holds them.
TEST(FrameWriter, AnotherScreenOrAnAssignedOneIsDrawnAsItHolds) {
    Screen a;
    put(a, 3, 1, 7, 0, "first screen");
    put(a, 5, 1, 7, 0, "row five");
    Screen b;
    put(b, 4, 1, 12, 2, "second");
    FrameWriter w;
    MiniTerminal term;
    for (const Screen* next : {&a, &b, &a, &a}) {
        term.feed(w.frame(*next, false));
        ASSERT_NO_FATAL_FAILURE(expectShows(term, *next));
    }
    a = b;
    term.feed(w.frame(a, false));
    ASSERT_NO_FATAL_FAILURE(expectShows(term, b));
    put(a, 4, 3, 12, 2, "C");
    term.feed(w.frame(a, false));
    EXPECT_EQ(con::rowText(a, 4).substr(0, 6), "seCond");
    ASSERT_NO_FATAL_FAILURE(expectShows(term, a));
}

// A new screen made where another one stood is drawn in full, not taken for
// the old one unchanged.
TEST(FrameWriter, ANewScreenAtTheAddressOfAnOldOneIsDrawnInFull) {
    std::optional<Screen> screen;
    FrameWriter w;
    MiniTerminal term;
    screen.emplace();
    put(*screen, 1, 1, 7, 0, "AAAA");
    const Screen* first = &*screen;
    term.feed(w.frame(*screen, false));
    screen.reset();
    screen.emplace();
    ASSERT_EQ(&*screen, first) << "the second screen stands at the first one's address";
    put(*screen, 1, 1, 7, 0, "BBBB");
    const std::string second = w.frame(*screen, false);
    EXPECT_NE(second.find("BBBB"), std::string::npos) << second;
    term.feed(second);
    ASSERT_NO_FATAL_FAILURE(expectShows(term, *screen));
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
    MiniTerminal taller;
    const std::string first = w.frame(s, true);
    term.feed(first);
    taller.feed(first);
    expectShows(term, s, 24);
    EXPECT_TRUE(term.cursorShown());
    EXPECT_EQ(term.row(), 24);
    EXPECT_EQ(term.col(), 3);

    put(s, 12, 40, 7, 0, "x");
    s.locate(25, 3);
    const std::string next = w.frame(s, false);
    term.feed(next);
    expectShows(term, s, 24);
    // On a terminal one row taller, fed the same, the release leaves the
    // cursor on the row below the picture, where the window would have
    // scrolled it.
    taller.feed(next);
    taller.feed(w.release());
    expectShows(taller, s, 24);
    EXPECT_TRUE(taller.cursorShown());
    EXPECT_EQ(taller.row(), 25);
    EXPECT_EQ(taller.col(), 3);

    FrameWriter onShownRow;
    onShownRow.setRows(24);
    s.locate(24, 3);
    MiniTerminal again(24);
    again.feed(onShownRow.frame(s, false));
    again.feed(onShownRow.release());
    EXPECT_EQ(again.row(), 24) << "a cursor on a shown row stays there";
    EXPECT_EQ(again.col(), 3);

    w.setRows(25);
    MiniTerminal tall = scribbled();
    tall.feed(w.frame(s, false));
    expectShows(tall, s);
}

// Random edits of every kind, frame after frame: the terminal always ends up
// showing the model, in both colour depths.
// Blanks come in runs and in three bytes, and screens are cleared into random
// colours, so that every kind of erase and the whole clear are made; on a
// terminal larger than the picture and on one of exactly its size.
TEST(FrameWriter, RandomEditsAlwaysLeaveTheTerminalShowingTheModel) {
    for (const bool exact : {false, true})
    for (ColorDepth depth : {ColorDepth::basic, ColorDepth::trueColor}) {
        SCOPED_TRACE(exact ? "exact fit" : "larger terminal");
        std::mt19937 rng(7);
        auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
        Screen s;
        FrameWriter w(depth);
        w.setExactFit(exact);
        MiniTerminal term = exact ? MiniTerminal(con::kRows, con::kTerminalColumns) : MiniTerminal();
        static constexpr char kBlanks[] = {' ', '\0', '\xff'};
        for (int frame = 0; frame < 300; ++frame) {
            if (pick(0, 9) == 0) {
                s.setColor(pick(0, 31), pick(0, 15));
                s.clear();
            }
            for (int edit = pick(0, 12); edit > 0; --edit) {
                std::string text(static_cast<std::size_t>(pick(1, 90)), ' ');
                const bool blankRuns = pick(0, 1) == 1;
                for (char& c : text)
                    c = blankRuns && pick(0, 7) != 0 ? kBlanks[pick(0, 2)]
                                                     : static_cast<char>(pick(0, 3) == 0 ? ' ' : pick(0, 255));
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
