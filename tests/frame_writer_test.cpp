#include "console/frame_writer.hpp"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>
#include <vector>

#include "console/cp437.hpp"
#include "console/screen.hpp"

namespace {

using con::ColorDepth;
using con::FrameWriter;
using con::Screen;

// A terminal just large enough for the picture, understanding exactly the
// sequences a frame may contain; anything else fails the test.
class MiniTerminal {
public:
    explicit MiniTerminal(int rows = con::kRows) : rows_(rows) {}

    struct Cell {
        std::string glyph = " ";
        int fg = 7;
        int bg = 0;
        bool blink = false;
    };

    void feed(const std::string& bytes) {
        std::size_t i = 0;
        while (i < bytes.size()) {
            const auto b = static_cast<unsigned char>(bytes[i]);
            if (b == 0x1b) {
                ASSERT_LT(i + 1, bytes.size());
                ASSERT_EQ(bytes[i + 1], '[') << "only CSI sequences expected";
                std::size_t end = i + 2;
                while (end < bytes.size() && !(bytes[end] >= 0x40 && bytes[end] <= 0x7e)) ++end;
                ASSERT_LT(end, bytes.size()) << "unterminated sequence";
                csi(bytes.substr(i + 2, end - i - 2), bytes[end]);
                i = end + 1;
            } else if (b == '\r') {
                col_ = 1;
                wrapPending_ = false;
                ++i;
            } else if (b == '\n') {
                ASSERT_LT(row_, rows_) << "a line feed on the last row would scroll";
                ++row_;
                wrapPending_ = false;
                ++i;
            } else {
                ASSERT_GE(b, 0x20) << "control byte " << int(b) << " in a frame";
                std::size_t len = b < 0x80 ? 1 : b >= 0xE0 ? 3 : 2;
                ASSERT_FALSE(wrapPending_) << "a glyph written past the last column";
                Cell& c = cells_[index(row_, col_)];
                c = Cell{bytes.substr(i, len), fg_, bg_, blink_};
                if (col_ == con::kTerminalColumns)
                    wrapPending_ = true;
                else
                    ++col_;
                i += len;
            }
        }
    }

    const Cell& at(int row, int col) const { return cells_[index(row, col)]; }
    int row() const { return row_; }
    int col() const { return col_; }
    bool cursorShown() const { return cursorShown_; }

private:
    static std::size_t index(int row, int col) {
        return static_cast<std::size_t>((row - 1) * con::kTerminalColumns + col - 1);
    }

    static std::vector<int> numbers(const std::string& params) {
        std::vector<int> out;
        std::size_t pos = 0;
        while (pos <= params.size()) {
            const std::size_t semi = std::min(params.find(';', pos), params.size());
            out.push_back(semi == pos ? -1 : std::stoi(params.substr(pos, semi - pos)));
            pos = semi + 1;
        }
        return out;
    }

    void csi(const std::string& params, char final) {
        if (params == "?25" && (final == 'h' || final == 'l')) {
            cursorShown_ = final == 'h';
            return;
        }
        const std::vector<int> n = numbers(params);
        const int first = n[0] < 0 ? 1 : n[0];
        wrapPending_ = false;
        switch (final) {
            case 'H':
                row_ = first;
                col_ = n.size() > 1 && n[1] > 0 ? n[1] : 1;
                break;
            case 'A': row_ -= first; break;
            case 'B': row_ += first; break;
            case 'C': col_ += first; break;
            case 'D': col_ -= first; break;
            case 'J':
                ASSERT_EQ(first, 2);
                cells_.fill(Cell{" ", -1, -1, false});
                break;
            case 'm': sgr(n); break;
            default: FAIL() << "unexpected sequence ESC [" << params << final;
        }
        ASSERT_TRUE(row_ >= 1 && row_ <= rows_ && col_ >= 1 && col_ <= con::kTerminalColumns)
            << "cursor moved off the picture to " << row_ << "," << col_;
    }

    void sgr(const std::vector<int>& n) {
        static constexpr std::array<int, 8> kPcIndex = {0, 4, 2, 6, 1, 5, 3, 7};
        static constexpr std::array<std::uint32_t, 16> kRgb = {
            0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
            0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
        for (std::size_t i = 0; i < n.size(); ++i) {
            const int p = n[i] < 0 ? 0 : n[i];
            if (p == 0) {
                fg_ = bg_ = -1;
                blink_ = false;
            } else if (p == 5 || p == 25) {
                blink_ = p == 5;
            } else if (p >= 30 && p <= 37) {
                fg_ = kPcIndex[p - 30];
            } else if (p >= 90 && p <= 97) {
                fg_ = 8 + kPcIndex[p - 90];
            } else if (p >= 40 && p <= 47) {
                bg_ = kPcIndex[p - 40];
            } else if (p >= 100 && p <= 107) {
                bg_ = 8 + kPcIndex[p - 100];
            } else if ((p == 38 || p == 48) && i + 4 < n.size() && n[i + 1] == 2) {
                const auto rgb = static_cast<std::uint32_t>(n[i + 2] << 16 | n[i + 3] << 8 | n[i + 4]);
                int found = -1;
                for (int c = 0; c < 16; ++c)
                    if (kRgb[static_cast<std::size_t>(c)] == rgb) found = c;
                ASSERT_GE(found, 0) << "not a PC colour";
                (p == 38 ? fg_ : bg_) = found;
                i += 4;
            } else {
                FAIL() << "unexpected SGR parameter " << p;
            }
        }
    }

    std::array<Cell, con::kRows * con::kTerminalColumns> cells_{};
    int rows_;
    int row_ = 1;
    int col_ = 1;
    bool wrapPending_ = false;
    int fg_ = -1;
    int bg_ = -1;
    bool blink_ = false;
    bool cursorShown_ = true;
};

// The terminal shows the text-mode model (its first `rows` rows): glyph,
// colours and blink of every cell.
void expectShows(const MiniTerminal& term, const Screen& screen, int rows = con::kRows) {
    for (int row = 1; row <= rows; ++row)
        for (int col = 1; col <= con::kTextWidth; ++col) {
            const con::Cell& want = screen.at(row, col);
            const auto& got = term.at(row, col);
            ASSERT_EQ(got.glyph, con::cp437Glyph(want.byte)) << row << "," << col;
            ASSERT_EQ(got.bg, want.bg) << row << "," << col;
            ASSERT_EQ(got.fg, want.fg) << row << "," << col;
            ASSERT_EQ(got.blink, want.blink) << row << "," << col;
        }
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
