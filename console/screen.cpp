// The print rules of the PC text screen: the pending column after the last
// one, newline with its row-25 rule, scrolling of rows 1-24 only, the fit test
// of printText, print zones, and the two colour models of text and graphics.
#include "screen.hpp"

#include <algorithm>

#include "numbers.hpp"

namespace con {

namespace {

constexpr int kZoneWidth = 14;
constexpr int kMaxForeground = 31;
constexpr int kMaxBackground = 15;
// Graphics text is always drawn in palette colour 3 over colour 0, the
// screen background; the terminal maps both through the palette.
constexpr std::uint8_t kGraphicsInk = 3;

std::size_t index(int row, int col) {
    return static_cast<std::size_t>(row - 1) * kTextWidth + static_cast<std::size_t>(col - 1);
}

// Graphics colour arguments are taken modulo their count; a negative one
// becomes 0.
int modulo(int value, int count) { return value < 0 ? 0 : value % count; }

// The cell a byte gets in the current colours.
Cell paint(Mode mode, int fg, int bg, std::uint8_t byte) {
    if (mode == Mode::graphics) return Cell{byte, kGraphicsInk, 0, false};
    return Cell{byte, static_cast<std::uint8_t>(fg % 16), static_cast<std::uint8_t>(bg % 8),
                fg >= 16};
}

}  // namespace

Screen::Screen() = default;

const Cell& Screen::at(int row, int col) const {
    return cells_[index(std::clamp(row, 1, kRows), std::clamp(col, 1, width()))];
}

Cell& Screen::cell(int row, int col) { return cells_[index(row, col)]; }

void Screen::setPen() { pen_ = paint(mode_, fg_, bg_, ' '); }

void Screen::scrollViewport() {
    const int w = width();
    for (int row = 1; row < kViewportRows; ++row)
        for (int col = 1; col <= w; ++col) cell(row, col) = cell(row + 1, col);
    const Cell blank = paint(mode_, fg_, bg_, ' ');
    for (int col = 1; col <= w; ++col) cell(kViewportRows, col) = blank;
}

// A text that does not fit in the rest of the line starts on the next one,
// unless the cursor already stands at column 1.
void Screen::fitLine(std::size_t length) {
    const auto room = static_cast<std::size_t>(width() - col_ + 1);
    if (col_ != 1 && length > room) newline();
}

void Screen::printText(std::string_view text) {
    fitLine(text.size());
    for (char c : text) writeByte(static_cast<std::uint8_t>(c));
    newline();
}

void Screen::printTextZone(std::string_view text) {
    fitLine(text.size());
    for (char c : text) writeByte(static_cast<std::uint8_t>(c));
    const int spaces = kZoneWidth - (col_ - 1) % kZoneWidth;
    const int remaining = width() - col_ + 1;
    if (remaining >= spaces + kZoneWidth) {
        for (int i = 0; i < spaces; ++i) writeByte(' ');
    } else {
        newline();
    }
}

void Screen::printNumber(double value) { printText(numberText(value) + " "); }

void Screen::clear() {
    // One row filled, and copied whole to the others.
    const auto w = static_cast<std::size_t>(width());
    std::fill_n(cells_.begin(), w, paint(mode_, fg_, bg_, ' '));
    for (int row = 2; row <= kViewportRows; ++row)
        std::copy_n(cells_.begin(), w, cells_.begin() + static_cast<std::ptrdiff_t>(index(row, 1)));
    row_ = 1;
    col_ = 1;
}


void Screen::setColor(int foreground) {
    if (mode_ == Mode::graphics) {
        gfxBackground_ = modulo(foreground, 16);
        return;
    }
    fg_ = std::clamp(foreground, 0, kMaxForeground);
    setPen();
}

void Screen::setColor(int foreground, int background) {
    if (mode_ == Mode::graphics) {
        gfxBackground_ = modulo(foreground, 16);
        palette_ = modulo(background, 2);
        return;
    }
    fg_ = std::clamp(foreground, 0, kMaxForeground);
    bg_ = std::clamp(background, 0, kMaxBackground);
    setPen();
}

void Screen::setGraphicsMode() {
    mode_ = Mode::graphics;
    setPen();
    cells_.fill(paint(mode_, fg_, bg_, ' '));
    row_ = 1;
    col_ = 1;
}

void Screen::restore(const Screen& saved) { *this = saved; }

}  // namespace con
