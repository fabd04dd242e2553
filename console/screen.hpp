// The PC colour text screen as a pure model: the cells, the cursor with its
// pending column, the colours and the mode, and every print rule (wrap,
// newline, scrolling of rows 1-24, print zones). It knows nothing of terminals.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace con {

constexpr int kRows = 25;
constexpr int kTextWidth = 80;
constexpr int kGraphicsWidth = 40;
constexpr int kViewportRows = 24;  // row 25 is never scrolled or cleared

struct Cell {
    std::uint8_t byte = ' ';
    std::uint8_t fg = 7;  // 0..15
    std::uint8_t bg = 0;  // 0..7
    bool blink = false;
    friend bool operator==(const Cell&, const Cell&) = default;
};

enum class Mode { text, graphics };

class Screen {
public:
    Screen();

    Mode mode() const { return mode_; }
    int width() const { return mode_ == Mode::text ? kTextWidth : kGraphicsWidth; }
    // 1-based; col up to width().
    const Cell& at(int row, int col) const;
    int cursorRow() const { return row_; }
    int cursorCol() const { return col_; }  // width() + 1 while a wrap is pending
    int foreground() const { return fg_; }  // 0..31, 16 and up blink
    int background() const { return bg_; }  // 0..15, shown modulo 8
    int graphicsBackground() const { return gfxBackground_; }  // 0..15
    int palette() const { return palette_; }                   // 0 or 1
    // The kTextWidth cells of a row as stored (in graphics mode the first
    // kGraphicsWidth show), for a viewer comparing whole rows.
    std::span<const Cell, kTextWidth> rowCells(int row) const {
        return std::span<const Cell, kTextWidth>(&cells_[static_cast<std::size_t>(row - 1) * kTextWidth], kTextWidth);
    }

    // Arguments outside their ranges are pulled to the nearest valid value.
    // The operations a program makes for every letter it draws are inline.
    void writeByte(std::uint8_t byte) {
        if (col_ > width()) newline();
        Cell& c = cells_[static_cast<std::size_t>(row_ - 1) * kTextWidth + static_cast<std::size_t>(col_ - 1)];
        c = pen_;
        c.byte = byte;
        ++col_;
    }
    void newline() {
        col_ = 1;
        if (row_ == kRows) row_ = kViewportRows;
        if (row_ < kViewportRows)
            ++row_;
        else
            scrollViewport();
    }
    void printText(std::string_view text);
    // printText of a text of one byte, by the same rules: the byte starts the
    // next line only after the last column, and the line ends after it.
    void printByte(std::uint8_t byte) {
        writeByte(byte);
        newline();
    }
    void printTextZone(std::string_view text);
    void printNumber(double value);
    void clear();
    void locate(int row, int col) {
        row_ = row < 1 ? 1 : row > kRows ? kRows : row;
        col_ = col < 1 ? 1 : col > width() ? width() : col;
    }
    void setColor(int foreground);
    void setColor(int foreground, int background);
    void setGraphicsMode();
    // Puts back a screen saved earlier: cells, cursor, colours and mode.
    void restore(const Screen& saved);

private:
    Cell& cell(int row, int col);
    void setPen();
    void scrollViewport();
    void fitLine(std::size_t length);

    std::array<Cell, kRows * kTextWidth> cells_{};
    Mode mode_ = Mode::text;
    int row_ = 1;
    int col_ = 1;
    int fg_ = 7;
    int bg_ = 0;
    int gfxBackground_ = 0;
    int palette_ = 0;
    // The cell a byte gets in the current colours and mode.
    Cell pen_{' ', 7, 0, false};
};

}  // namespace con
