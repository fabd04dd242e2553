// Turns the screen model into the bytes that bring a terminal from the picture
// it shows to the model's picture: only the cells that look different, with
// the cheapest cursor moves, colour changes and erases, as one buffer to write
// at once.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "projection.hpp"
#include "screen.hpp"

namespace con {

enum class ColorDepth {
    basic,      // the 16 colours as SGR 30-37 / 90-97 on 40-47 (100-107)
    trueColor,  // the exact PC palette as 24-bit SGR colours
};

class FrameWriter {
public:
    explicit FrameWriter(ColorDepth depth = ColorDepth::basic);

    // The bytes that make the terminal show `screen`, with the cursor shown at
    // the console cursor or hidden. Empty when the terminal already shows it.
    // The first frame, and the first after forget(), clears the terminal and
    // draws every cell that the clear did not leave right. Only the rows whose
    // cells differ from those of the screen the writer saw last are projected
    // again, whichever screen object it is.
    const std::string& frame(const Screen& screen, bool cursorVisible);

    // Whether the terminal is exactly the picture's size. Only then may a
    // frame erase to the end of a line or clear the whole terminal in a
    // colour; on a larger one what lies beyond the picture keeps the
    // terminal's own colours.
    void setExactFit(bool exact) { exactFit_ = exact; }

    // The terminal's contents are unknown (it was resized, or something else
    // wrote on it).
    void forget();

    // How many of the screen's rows the terminal shows: 25, or 24 on a
    // window of 24 rows while row 25 is blank. Rows beyond are not drawn and
    // the cursor is kept off them. A change means a full redraw.
    void setRows(int rows);

    // The bytes that clear the terminal and draw the last frame again.
    const std::string& repaint();

    // The bytes that give the terminal back: colours reset, cursor shown and
    // left at the console cursor of the last frame; where that stands on a
    // row the terminal does not show, on a fresh line below the picture.
    const std::string& release();
    // After release: the cursor was left inside a line (after a prompt's
    // text), so that a line printed next would run on from it.
    bool releasedInsideLine() const { return releasedInsideLine_; }

private:
    using Shown = ShownCell;
    struct Pen {
        std::uint8_t fg = 7;
        std::uint8_t bg = 0;
        bool blink = false;
    };
    using Grid = std::array<Shown, kRows * kTerminalColumns>;

    bool sameLookAsSeen(const Screen& screen) const;
    void drawDifferences(std::uint32_t rows, bool cursorVisible);
    bool worthClearing(std::uint32_t rows, Shown& blank) const;
    void clearTerminal(std::uint32_t rows);
    void drawRow(int row);
    std::size_t bridgeEnd(std::size_t at, std::size_t rowEnd) const;
    int eraseFrom(int row, int col);
    void moveTo(int row, int col);
    bool canBridge(int row, int from, int to, std::size_t& cost) const;
    void setPen(const Shown& cell);
    void appendSgrParam(std::string_view param, bool& first);
    void setCursorVisible(bool visible);

    // The glyphs' UTF-8, looked up without a call for every cell drawn; and
    // the same in four bytes each, which a run of glyphs copies whole.
    struct GlyphBytes {
        std::array<char, 4> bytes{};
        std::uint8_t size = 0;
    };
    std::array<std::string_view, 256> glyphs_;
    std::array<GlyphBytes, 256> glyphBytes_;
    std::array<std::string, 16> fgParam_;
    std::array<std::string, 16> bgParam_;
    Grid want_{};
    Grid shown_{};
    bool known_ = false;
    bool releasedInsideLine_ = false;
    bool exactFit_ = false;
    // The cells and look of the screen of the last frame, as it was then.
    std::array<Cell, kRows * kTextWidth> seenCells_{};
    Mode seenMode_ = Mode::text;
    int seenPalette_ = 0;
    int seenBackground_ = 0;
    bool seenAny_ = false;
    int rows_ = kRows;
    Pen pen_{};
    bool penKnown_ = false;
    int row_ = 0;  // terminal cursor, 0 while unknown
    int col_ = 0;
    int cursorRow_ = 1;  // where the console cursor was last shown
    int cursorCol_ = 1;
    bool cursorWanted_ = false;
    int cursorOn_ = -1;  // -1 unknown, 0 hidden, 1 shown
    std::string out_;
};

}  // namespace con
