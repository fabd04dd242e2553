#include "console/frame_writer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "console/cp437.hpp"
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

// Whether one of the SGR sequences in `bytes` holds the parameter `param`.
bool setsSgr(const std::string& bytes, int param) {
    for (std::size_t at = bytes.find("\x1b["); at != std::string::npos; at = bytes.find("\x1b[", at + 1)) {
        const std::size_t end = bytes.find_first_of("ABCDHJKXhlm", at + 2);
        if (end == std::string::npos || bytes[end] != 'm') continue;
        const std::string params = ";" + bytes.substr(at + 2, end - at - 2) + ";";
        if (params.find(";" + std::to_string(param) + ";") != std::string::npos) return true;
    }
    return false;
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

    put(s, 4, 3, 9, 0, " ");  // a space shows its background alone, which is unchanged
    EXPECT_EQ(w.frame(s, false), "");

    put(s, 4, 3, 9, 2, " ");  // a new background: the pen's foreground stays
    EXPECT_EQ(w.frame(s, false), "\x1b[42;25m ");
}

// Blank cells (bytes 0, 32 and 255) compare by background and blink alone,
// and a run of them is written, erased cell by cell or erased to the end of
// the line, whichever is shortest; only a terminal exactly the picture's
// size is erased to the end of the line.
TEST(FrameWriter, BlanksCompareByWhatShowsAndRunsAreErased) {
    struct Case {
        const char* what;
        int row, col, fg, bg;
        std::string text;
        std::string loose;  // the bytes on a larger terminal
        std::string exact;  // on a terminal of exactly 80 x 25, cleared with the cursor at 1,1
    };
    const Case cases[] = {
        {"another foreground on spaces", 2, 5, 14, 0, "   ", "", ""},
        {"bytes 0 and 255 over spaces", 2, 5, 7, 0, std::string("\0\xff\0", 3), "", ""},
        {"blinking spaces", 2, 5, 23, 0, "  ", "\x1b[2;5H\x1b[5m  ", "\n\x1b[4C\x1b[5m  "},
        {"three spaces in a new background", 2, 5, 7, 3, "   ", "\x1b[2;5H\x1b[46m   ", "\n\x1b[4C\x1b[46m   "},
        // Blanks in a colour other than black are never erased, only written.
        {"a run of ten", 2, 5, 7, 3, std::string(10, ' '), "\x1b[2;5H\x1b[46m" + std::string(10, ' '),
         "\n\x1b[4C\x1b[46m" + std::string(10, ' ')},
        {"a run to the end of the row", 2, 41, 7, 3, std::string(40, ' '), "\x1b[2;41H\x1b[46m" + std::string(40, ' '),
         "\n\x1b[40C\x1b[46m" + std::string(40, ' ')},
        {"a run broken by a glyph", 2, 1, 7, 3, std::string(8, ' ') + "x" + std::string(8, '\xff'),
         "\x1b[2H\x1b[46m" + std::string(8, ' ') + "x" + std::string(8, ' '),
         "\n\x1b[46m" + std::string(8, ' ') + "x" + std::string(8, ' ')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const bool exact : {false, true}) {
            Screen s;
            FrameWriter w;
            w.setExactFit(exact);
            MiniTerminal term = exact ? MiniTerminal(con::kRows, con::kTerminalColumns) : MiniTerminal();
            term.feed(w.frame(s, false));
            put(s, c.row, c.col, c.fg, c.bg, c.text);
            const std::string bytes = w.frame(s, false);
            EXPECT_EQ(bytes, exact ? c.exact : c.loose) << (exact ? "exact" : "loose");
            term.feed(bytes);
            expectShows(term, s);
        }
    }
}

// Runs of black blanks over glyphs are erased: so many cells, or to the end
// of the row on a terminal of the picture's size.
TEST(FrameWriter, BlackRunsAreErased) {
    struct Case {
        const char* what;
        int col, length;
        std::string loose, exact;  // the erase expected in the bytes
    };
    const Case cases[] = {
        {"a run of ten", 5, 10, "\x1b[10X", "\x1b[10X"},
        {"a run to the end of the row", 41, 40, "\x1b[40X", "\x1b[K"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const bool exact : {false, true}) {
            Screen s;
            FrameWriter w;
            w.setExactFit(exact);
            MiniTerminal term = exact ? MiniTerminal(con::kRows, con::kTerminalColumns) : MiniTerminal();
            put(s, 2, 1, 14, 0, std::string(80, 'x'));
            term.feed(w.frame(s, false));
            put(s, 2, c.col, 7, 0, std::string(static_cast<std::size_t>(c.length), ' '));
            const std::string bytes = w.frame(s, false);
            EXPECT_NE(bytes.find(exact ? c.exact : c.loose), std::string::npos) << bytes;
            EXPECT_LT(bytes.size(), 16u) << bytes;
            term.feed(bytes);
            expectShows(term, s);
        }
    }
}

// The first frame, and a screen cleared into black: one clear on a terminal
// of the picture's size, then only the glyphs. A screen cleared into another
// colour is written out in spaces, with no erase at all.
TEST(FrameWriter, ClearIntoBlackIsOneClearAndTheGlyphsOtherColoursAreWritten) {
    Screen s;
    s.setColor(14, 0);
    s.clear();
    put(s, 25, 1, 7, 0, "row 25");
    put(s, 3, 3, 14, 0, "Hei");
    FrameWriter w;
    w.setExactFit(true);
    MiniTerminal term(con::kRows, con::kTerminalColumns);
    const std::string first = w.frame(s, false);
    EXPECT_EQ(first, "\x1b[?25l\x1b[0;37;40m\x1b[H\x1b[2J\x1b[3;3H\x1b[93mHei\x1b[25H\x1b[37mrow 25");
    term.feed(first);
    expectShows(term, s);

    s.setColor(15, 4);
    s.clear();
    put(s, 12, 30, 10, 4, "Uusi v\xe4ri");
    const std::string cleared = w.frame(s, false);
    for (const char* erase : {"\x1b[2J", "\x1b[K", "X"})
        EXPECT_EQ(cleared.find(erase), std::string::npos) << erase;
    term.feed(cleared);
    expectShows(term, s);

    s.setColor(7, 0);
    s.clear();
    const std::string black = w.frame(s, false);
    EXPECT_NE(black.find("\x1b[2J"), std::string::npos);
    EXPECT_LT(black.size(), 40u) << black;
    term.feed(black);
    expectShows(term, s);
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
        EXPECT_TRUE(setsSgr(bytes, c.backgroundSgr)) << bytes;
        EXPECT_TRUE(setsSgr(bytes, c.inkSgr)) << bytes;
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
