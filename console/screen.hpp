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
    void writeByte(std::uint8_t byte);
    void newline();
    void printText(std::string_view text);
    void printTextZone(std::string_view text);
    void printNumber(double value);
    void clear();
    void locate(int row, int col);
    void setColor(int foreground);
    void setColor(int foreground, int background);
    void setGraphicsMode();
    // Puts back a screen saved earlier: cells, cursor, colours and mode.
    void restore(const Screen& saved);

private:
    Cell& cell(int row, int col);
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
};

}  // namespace con
