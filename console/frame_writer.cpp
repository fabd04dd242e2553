// The frame writer. It keeps a copy of what the terminal shows, cell by cell,
// and compares the model against it. Every cell, spaces included, is drawn in
// its own colours and blink, so the terminal holds exactly the model's
// attributes. The terminal cursor is tracked, and every move is the shortest
// of: an absolute position, relative steps, a carriage return first, or
// simply rewriting the few unchanged cells in between.
#include "frame_writer.hpp"

#include <algorithm>
#include <charconv>

#include "cp437.hpp"
#include "escape_codes.hpp"
#include "palette.hpp"

namespace con {

namespace {

using escape::kCsi;
// The PC colour numbers in the ANSI order of SGR colours.
constexpr std::array<int, 8> kAnsiIndex = {0, 4, 2, 6, 1, 5, 3, 7};
// Graphics cells hold palette indices: 0 is the screen background, 1-3 the
// drawing colours of the palette.
constexpr std::array<std::array<std::uint8_t, 3>, 2> kGraphicsPalettes = {{{2, 4, 6}, {3, 5, 15}}};

std::size_t digits(int n) { return n >= 100 ? 3 : n >= 10 ? 2 : 1; }

// ESC [ n X, with n left out when it is 1.
std::size_t stepLength(int n) { return n == 1 ? 3 : 3 + digits(n); }

std::size_t cupLength(int row, int col) {
    if (row == 1 && col == 1) return 3;
    return col == 1 ? 3 + digits(row) : 4 + digits(row) + digits(col);
}

void appendNumber(std::string& out, int n) {
    char buf[8];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, n);
    out.append(buf, end);
}

void appendStep(std::string& out, int n, char final) {
    out += kCsi;
    if (n != 1) appendNumber(out, n);
    out += final;
}

// Whether the terminal cell `shown` already holds `want`.
bool looksSame(const auto& want, const auto& shown) {
    return want.byte == shown.byte && want.bg == shown.bg && want.fg == shown.fg && want.blink == shown.blink;
}

std::string sgrColor(bool foreground, int color, ColorDepth depth) {
    if (depth == ColorDepth::trueColor) {
        const std::uint32_t rgb = kPcRgb[static_cast<std::size_t>(color)];
        return std::string(foreground ? "38;2;" : "48;2;") + std::to_string(rgb >> 16) + ';' +
               std::to_string((rgb >> 8) & 0xFF) + ';' + std::to_string(rgb & 0xFF);
    }
    const int base = foreground ? (color < 8 ? 30 : 90) : (color < 8 ? 40 : 100);
    return std::to_string(base + kAnsiIndex[static_cast<std::size_t>(color % 8)]);
}

}  // namespace

FrameWriter::FrameWriter(ColorDepth depth) {
    for (int c = 0; c < 16; ++c) {
        fgParam_[static_cast<std::size_t>(c)] = sgrColor(true, c, depth);
        bgParam_[static_cast<std::size_t>(c)] = sgrColor(false, c, depth);
    }
    out_.reserve(16 * 1024);
}

const std::string& FrameWriter::frame(const Screen& screen, bool cursorVisible) {
    auto* cell = want_.data();
    if (screen.mode() == Mode::text) {
        for (int row = 1; row <= kRows; ++row)
            for (int col = 1; col <= kTextWidth; ++col) {
                const Cell& c = screen.at(row, col);
                *cell++ = Shown{c.byte == 0 ? std::uint8_t{' '} : c.byte, static_cast<std::uint8_t>(c.fg & 15),
                                static_cast<std::uint8_t>(c.bg & 7), c.blink};
            }
    } else {
        const auto& palette = kGraphicsPalettes[static_cast<std::size_t>(screen.palette() & 1)];
        const auto background = static_cast<std::uint8_t>(screen.graphicsBackground() & 15);
        for (int row = 1; row <= kRows; ++row)
            for (int col = 1; col <= kGraphicsWidth; ++col) {
                const Cell& c = screen.at(row, col);
                const int ink = c.fg & 3;
                const std::uint8_t fg = ink == 0 ? background : palette[static_cast<std::size_t>(ink - 1)];
                *cell++ = Shown{c.byte == 0 ? std::uint8_t{' '} : c.byte, fg, background, false};
                *cell++ = Shown{' ', fg, background, false};
            }
    }
    const int width = screen.width();
    const int col = screen.cursorCol() > width ? width : screen.cursorCol();
    cursorRow_ = screen.cursorRow();
    cursorCol_ = screen.mode() == Mode::text ? col : 2 * col - 1;
    drawDifferences(cursorVisible);
    return out_;
}

void FrameWriter::forget() { known_ = false; }

void FrameWriter::setRows(int rows) {
    const int shown = std::clamp(rows, kViewportRows, kRows);
    if (shown == rows_) return;
    rows_ = shown;
    known_ = false;
}

const std::string& FrameWriter::repaint() {
    want_ = shown_;
    known_ = false;
    drawDifferences(cursorWanted_);
    return out_;
}

const std::string& FrameWriter::release() {
    out_.clear();
    out_ += escape::kResetAttributes;
    penKnown_ = false;
    if (known_ && cursorRow_ > rows_) {
        // A line feed on the last row scrolls the picture up by one, so that
        // what comes next (the shell's prompt) starts below it.
        moveTo(rows_, cursorCol_);
        out_ += '\n';
        known_ = false;
    } else if (known_) {
        moveTo(cursorRow_, cursorCol_);
    }
    setCursorVisible(true);
    return out_;
}

void FrameWriter::drawDifferences(bool cursorVisible) {
    out_.clear();
    cursorWanted_ = cursorVisible;
    if (!cursorVisible) setCursorVisible(false);
    if (!known_) {
        // Clear in the terminal's own colours, so that what lies beyond the
        // 80 x 25 picture is blank in the colours the user chose.
        out_ += escape::kResetAttributes;
        out_ += escape::kHomeAndClear;
        penKnown_ = false;
        row_ = 1;
        col_ = 1;
    }
    for (int row = 1; row <= rows_; ++row) {
        const std::size_t base = static_cast<std::size_t>(row - 1) * kTerminalColumns;
        for (int col = 1; col <= kTerminalColumns; ++col) {
            const Shown& want = want_[base + static_cast<std::size_t>(col - 1)];
            Shown& shown = shown_[base + static_cast<std::size_t>(col - 1)];
            if (known_ && looksSame(want, shown)) continue;
            moveTo(row, col);
            setPen(want);
            out_ += cp437Glyph(want.byte);
            shown = want;
            // After the last column the terminal waits to wrap, and where the
            // cursor then stands depends on the terminal's width.
            col_ = col == kTerminalColumns ? 0 : col + 1;
        }
    }
    known_ = true;
    if (cursorVisible) {
        moveTo(std::min(cursorRow_, rows_), cursorCol_);
        setCursorVisible(true);
    }
}

void FrameWriter::moveTo(int row, int col) {
    if (row == row_ && col == col_) return;
    enum class Way { absolute, bridge, relative, fromColumnOne } way = Way::absolute;
    std::size_t best = cupLength(row, col);
    std::size_t vertical = 0;
    if (row_ != 0 && row != row_) vertical = row > row_ ? std::min<std::size_t>(row - row_, stepLength(row - row_))
                                                        : stepLength(row_ - row);
    if (row_ != 0) {
        std::size_t bridge = 0;
        if (row == row_ && col_ != 0 && col > col_ && canBridge(row, col_, col, bridge) && bridge < best) {
            best = bridge;
            way = Way::bridge;
        }
        if (col_ != 0) {
            const std::size_t relative = vertical + (col == col_ ? 0 : stepLength(col > col_ ? col - col_ : col_ - col));
            if (relative < best) {
                best = relative;
                way = Way::relative;
            }
        }
        const std::size_t fromOne = 1 + vertical + (col == 1 ? 0 : stepLength(col - 1));
        if (fromOne < best) way = Way::fromColumnOne;
    }
    switch (way) {
        case Way::absolute:
            out_ += kCsi;
            if (row != 1 || col != 1) appendNumber(out_, row);
            if (col != 1) {
                out_ += ';';
                appendNumber(out_, col);
            }
            out_ += 'H';
            break;
        case Way::bridge: {
            // Rewrite the unchanged cells in between with the pen as it is.
            const std::size_t base = static_cast<std::size_t>(row - 1) * kTerminalColumns;
            for (int c = col_; c < col; ++c) out_ += cp437Glyph(shown_[base + static_cast<std::size_t>(c - 1)].byte);
            break;
        }
        case Way::relative:
        case Way::fromColumnOne: {
            int from = col_;
            if (way == Way::fromColumnOne) {
                out_ += '\r';
                from = 1;
            }
            if (row > row_) {
                if (static_cast<std::size_t>(row - row_) <= stepLength(row - row_))
                    out_.append(static_cast<std::size_t>(row - row_), '\n');
                else
                    appendStep(out_, row - row_, 'B');
            } else if (row < row_) {
                appendStep(out_, row_ - row, 'A');
            }
            if (col > from) appendStep(out_, col - from, 'C');
            if (col < from) appendStep(out_, from - col, 'D');
            break;
        }
    }
    row_ = row;
    col_ = col;
}

// Whether the cells from column `from` up to `to` can be written again as
// they are, without a colour change; `cost` is then their byte count.
bool FrameWriter::canBridge(int row, int from, int to, std::size_t& cost) const {
    constexpr int kLongestBridge = 4;  // a longer run never beats a cursor step
    if (to - from > kLongestBridge || !penKnown_) return false;
    const std::size_t base = static_cast<std::size_t>(row - 1) * kTerminalColumns;
    cost = 0;
    for (int c = from; c < to; ++c) {
        const Shown& s = shown_[base + static_cast<std::size_t>(c - 1)];
        if (s.bg != pen_.bg || s.fg != pen_.fg || s.blink != pen_.blink) return false;
        cost += cp437Glyph(s.byte).size();
    }
    return true;
}

void FrameWriter::setPen(const Shown& cell) {
    bool first = true;
    if (!penKnown_) {
        appendSgrParam("0", first);
        appendSgrParam(fgParam_[cell.fg], first);
        appendSgrParam(bgParam_[cell.bg], first);
        if (cell.blink) appendSgrParam("5", first);
        pen_ = Pen{cell.fg, cell.bg, cell.blink};
        penKnown_ = true;
    } else {
        if (cell.fg != pen_.fg) {
            appendSgrParam(fgParam_[cell.fg], first);
            pen_.fg = cell.fg;
        }
        if (cell.bg != pen_.bg) {
            appendSgrParam(bgParam_[cell.bg], first);
            pen_.bg = cell.bg;
        }
        if (cell.blink != pen_.blink) {
            appendSgrParam(cell.blink ? "5" : "25", first);
            pen_.blink = cell.blink;
        }
    }
    if (!first) out_ += 'm';
}

void FrameWriter::appendSgrParam(std::string_view param, bool& first) {
    out_ += first ? kCsi : ";";
    out_ += param;
    first = false;
}

void FrameWriter::setCursorVisible(bool visible) {
    if (cursorOn_ == (visible ? 1 : 0)) return;
    out_ += visible ? escape::kShowCursor : escape::kHideCursor;
    cursorOn_ = visible ? 1 : 0;
}

}  // namespace con
