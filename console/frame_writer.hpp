// Turns the screen model into the bytes that bring a terminal from the picture
// it shows to the model's picture: only the cells that differ, with the
// cheapest cursor moves and colour changes, as one buffer to write at once.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "screen.hpp"

namespace con {

enum class ColorDepth {
    basic,      // the 16 colours as SGR 30-37 / 90-97 on 40-47 (100-107)
    trueColor,  // the exact PC palette as 24-bit SGR colours
};

// A terminal is at least this wide for the picture; graphics cells are two
// terminal columns each.
constexpr int kTerminalColumns = kTextWidth;

class FrameWriter {
public:
    explicit FrameWriter(ColorDepth depth = ColorDepth::basic);

    // The bytes that make the terminal show `screen`, with the cursor shown at
    // the console cursor or hidden. Empty when the terminal already shows it.
    // The first frame, and the first after forget(), clears the terminal and
    // draws every cell.
    const std::string& frame(const Screen& screen, bool cursorVisible);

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

private:
    // A terminal cell: glyph byte and colours as drawn.
    struct Shown {
        std::uint8_t byte = ' ';
        std::uint8_t fg = 7;
        std::uint8_t bg = 0;
        bool blink = false;
    };
    struct Pen {
        std::uint8_t fg = 7;
        std::uint8_t bg = 0;
        bool blink = false;
    };
    using Grid = std::array<Shown, kRows * kTerminalColumns>;

    void drawDifferences(bool cursorVisible);
    void moveTo(int row, int col);
    bool canBridge(int row, int from, int to, std::size_t& cost) const;
    void setPen(const Shown& cell);
    void appendSgrParam(std::string_view param, bool& first);
    void setCursorVisible(bool visible);

    std::array<std::string, 16> fgParam_;
    std::array<std::string, 16> bgParam_;
    Grid want_{};
    Grid shown_{};
    bool known_ = false;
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
