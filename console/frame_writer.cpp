// The frame writer. It keeps a copy of what the terminal shows, cell by cell,
// and compares the model's changed rows against it. Cells compare by what
// shows: a glyph in its colours and blink, a blank by its background and
// blink alone. Runs of black blanks are erased in the pen's background (every
// terminal we support erases in the current background colour) and a screen
// cleared into black is cleared whole; blanks in other colours are written
// as spaces. The terminal cursor is moved
// the shortest way: an absolute position, relative steps, a carriage return
// first, or simply rewriting the few unchanged cells in between.
#include "frame_writer.hpp"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstddef>
#include <cstring>

#include "cp437.hpp"
#include "escape_codes.hpp"
#include "palette.hpp"

namespace con {

namespace {

using escape::kCsi;
// The PC colour numbers in the ANSI order of SGR colours.
constexpr std::array<int, 8> kAnsiIndex = {0, 4, 2, 6, 1, 5, 3, 7};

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

// Only blanks in black are erased; blanks in any other look are written as
// spaces. A terminal multiplexer's report of its screen leaves out erased
// cells at the end of a line, and reads them as its default, which black
// matches and the other colours do not.
bool erasable(std::uint8_t bg, bool blink) { return bg == 0 && !blink; }

// The background of cells cleared in the terminal's own colours: never one
// of the model's.
constexpr std::uint8_t kTerminalBackground = 0xFF;

constexpr std::uint32_t kAllRows = (1u << kRows) - 1;

constexpr std::uint32_t rowBit(int row) { return 1u << (row - 1); }

// The erase to the end of the line; the erase of n cells is as long as a
// cursor step.
constexpr std::size_t kEraseLineLength = escape::kEraseToLineEnd.size();

std::string sgrColor(bool foreground, int color, ColorDepth depth) {
    if (depth == ColorDepth::trueColor) {
        const std::uint32_t rgb = kPcRgb[static_cast<std::size_t>(color)];
        return std::string(foreground ? "38;2;" : "48;2;") + std::to_string(rgb >> 16) + ';' +
               std::to_string((rgb >> 8) & 0xFF) + ';' + std::to_string(rgb & 0xFF);
    }
    const int base = foreground ? (color < 8 ? 30 : 90) : (color < 8 ? 40 : 100);
    return std::to_string(base + kAnsiIndex[static_cast<std::size_t>(color % 8)]);
}

// The cells of a row that are to be black blanks and do not show one yet.
// A cell as four bytes: a black blank is a space with background 0 and no
// blink, whatever its foreground. The row is counted in words copied out,
// which nothing else overlaps, so that the count is done in vector steps.
int blackBlanksToDraw(const ShownCell* want, const ShownCell* shown) {
    constexpr std::uint32_t kLookOfBlank = 0xFF'FF'00'FF;
    std::array<std::uint32_t, kTerminalColumns> wanted;
    std::array<std::uint32_t, kTerminalColumns> showing;
    std::memcpy(wanted.data(), static_cast<const void*>(want), sizeof wanted);
    std::memcpy(showing.data(), static_cast<const void*>(shown), sizeof showing);
    int n = 0;
    for (std::size_t i = 0; i < kTerminalColumns; ++i)
        n += static_cast<int>((wanted[i] & kLookOfBlank) == ' ') & static_cast<int>(wanted[i] != showing[i]);
    return n;
}

}  // namespace

FrameWriter::FrameWriter(ColorDepth depth) {
    for (int b = 0; b < 256; ++b) {
        const std::string_view glyph = cp437Glyph(static_cast<std::uint8_t>(b));
        GlyphBytes& g = glyphBytes_[static_cast<std::size_t>(b)];
        std::copy_n(glyph.begin(), std::min(glyph.size(), g.bytes.size()), g.bytes.begin());
        g.size = static_cast<std::uint8_t>(std::min(glyph.size(), g.bytes.size()));
        glyphs_[static_cast<std::size_t>(b)] = std::string_view(glyph.data(), g.size);
    }
    for (int c = 0; c < 16; ++c) {
        fgParam_[static_cast<std::size_t>(c)] = sgrColor(true, c, depth);
        bgParam_[static_cast<std::size_t>(c)] = sgrColor(false, c, depth);
    }
    out_.reserve(16 * 1024);
}

bool FrameWriter::sameLookAsSeen(const Screen& screen) const {
    return seenAny_ && screen.mode() == seenMode_ && screen.palette() == seenPalette_ &&
           screen.graphicsBackground() == seenBackground_;
}

// Rows are told apart by their cells, not by the screen object: a screen
// made anew where another one stood is drawn as what it holds.
const std::string& FrameWriter::frame(const Screen& screen, bool cursorVisible) {
    const bool sameLook = sameLookAsSeen(screen);
    std::uint32_t rows = 0;
    for (int row = 1; row <= kRows; ++row) {
        const std::size_t base = static_cast<std::size_t>(row - 1) * kTextWidth;
        const std::span<const Cell, kTextWidth> cells = screen.rowCells(row);
        Cell* seen = &seenCells_[base];
        if (sameLook && std::memcmp(cells.data(), seen, sizeof(Cell) * kTextWidth) == 0) continue;
        std::memcpy(seen, cells.data(), sizeof(Cell) * kTextWidth);
        projectRow(screen, row,
                   std::span<Shown, kTerminalColumns>(&want_[static_cast<std::size_t>(row - 1) * kTerminalColumns],
                                                      kTerminalColumns));
        rows |= rowBit(row);
    }
    seenMode_ = screen.mode();
    seenPalette_ = screen.palette();
    seenBackground_ = screen.graphicsBackground();
    seenAny_ = true;
    const int width = screen.width();
    const int col = screen.cursorCol() > width ? width : screen.cursorCol();
    cursorRow_ = screen.cursorRow();
    cursorCol_ = screen.mode() == Mode::text ? col : 2 * col - 1;
    drawDifferences(rows, cursorVisible);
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
    drawDifferences(kAllRows, cursorWanted_);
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
    releasedInsideLine_ = known_ && cursorCol_ != 1;
    setCursorVisible(true);
    return out_;
}

void FrameWriter::drawDifferences(std::uint32_t rows, bool cursorVisible) {
    out_.clear();
    cursorWanted_ = cursorVisible;
    if (!cursorVisible) setCursorVisible(false);
    // Row 25 is drawn only on a window that has it.
    const std::uint32_t drawn = rows_ == kRows ? kAllRows : kAllRows >> 1;
    rows &= drawn;
    if (!known_) {
        clearTerminal(drawn);
        rows = drawn;
    } else if (Shown blank; exactFit_ && worthClearing(rows, blank)) {
        clearTerminal(rows);
        rows = drawn;
    }
    for (int row = 1; row <= rows_; ++row)
        if (rows & rowBit(row)) drawRow(row);
    known_ = true;
    if (cursorVisible) {
        moveTo(std::min(cursorRow_, rows_), cursorCol_);
        setCursorVisible(true);
    }
}

// Whether clearing the whole terminal into one blank look saves bytes: many
// changed cells become that blank, and few cells that show right now would
// have to be drawn again.
bool FrameWriter::worthClearing(std::uint32_t rows, Shown& blank) const {
    constexpr int kLeastGain = 4 * kTerminalColumns;
    // Only black blanks are erased, so that is the one look a clear can give.
    int gain = 0;
    for (int row = 1; row <= kRows; ++row) {
        if (!(rows & rowBit(row))) continue;
        const std::size_t base = static_cast<std::size_t>(row - 1) * kTerminalColumns;
        gain += blackBlanksToDraw(&want_[base], &shown_[base]);
    }
    if (gain < kLeastGain) return false;
    blank = Shown{' ', 0, 0, false};
    int loss = 0;
    for (std::size_t i = 0; i < static_cast<std::size_t>(rows_) * kTerminalColumns; ++i)
        loss += want_[i] == shown_[i] && !(want_[i] == blank);
    return loss * 8 <= gain;
}

// Clears the terminal: into the blank look most of the changed rows want
// when the terminal is exactly the picture, else in the terminal's own
// colours, which then stand outside the picture.
void FrameWriter::clearTerminal(std::uint32_t rows) {
    std::array<int, 32> count{};
    for (int row = 1; row <= kRows; ++row) {
        if (!(rows & rowBit(row))) continue;
        const std::size_t base = static_cast<std::size_t>(row - 1) * kTerminalColumns;
        for (std::size_t i = base; i < base + kTerminalColumns; ++i)
            if (want_[i].byte == ' ' && erasable(want_[i].bg, want_[i].blink))
                ++count[want_[i].bg * 2u + want_[i].blink];
    }
    const auto best = static_cast<std::size_t>(std::max_element(count.begin(), count.end()) - count.begin());
    if (exactFit_ && count[best] > 0) {
        const Shown blank{' ', 0, static_cast<std::uint8_t>(best / 2), best % 2 == 1};
        setPen(blank);
        moveTo(1, 1);
        out_ += escape::kClear;
        shown_.fill(blank);
        return;
    }
    out_ += escape::kResetAttributes;
    out_ += escape::kHomeAndClear;
    penKnown_ = false;
    row_ = 1;
    col_ = 1;
    shown_.fill(Shown{' ', 0, kTerminalBackground, false});
}

// Draws the cells of one row that do not show what they should: glyphs one
// by one, blanks as a run erased or written over.
void FrameWriter::drawRow(int row) {
    const std::size_t base = static_cast<std::size_t>(row - 1) * kTerminalColumns;
    for (int col = 1; col <= kTerminalColumns;) {
        const Shown& want = want_[base + static_cast<std::size_t>(col - 1)];
        if (want == shown_[base + static_cast<std::size_t>(col - 1)]) {
            ++col;
            continue;
        }
        moveTo(row, col);
        setPen(want);
        if (want.byte == ' ') {
            col = eraseFrom(row, col);
            continue;
        }
        // The glyphs that follow in the pen's look go out as they come: the
        // cursor already stands on each and the pen needs no change. The
        // run takes in the few cells that show right already where the
        // cursor would cross them by writing them again. Each glyph is
        // copied as its four bytes into room for the longest run, the spare
        // bytes cut off again after.
        const std::size_t from = base + static_cast<std::size_t>(col - 1);
        const std::size_t rowEnd = base + kTerminalColumns;
        // The pen's look in a cell's place: all but its byte.
        const auto penLook = std::bit_cast<std::uint32_t>(Shown{0, pen_.fg, pen_.bg, pen_.blink});
        const std::size_t used = out_.size();
        out_.resize(used + 4 * (rowEnd - from));
        char* put = out_.data() + used;
        std::size_t to = from;
        const auto write = [&](std::size_t at) {
            const GlyphBytes& glyph = glyphBytes_[want_[at].byte];
            std::memcpy(put, glyph.bytes.data(), glyph.bytes.size());
            put += glyph.size;
        };
        for (write(to++); to != rowEnd; write(to++)) {
            const Shown& next = want_[to];
            if (next.byte == ' ' || (std::bit_cast<std::uint32_t>(next) & ~0xFFu) != penLook) break;
            if (next == shown_[to]) {
                const std::size_t resume = bridgeEnd(to, rowEnd);
                if (resume == rowEnd) break;
                while (to != resume) write(to++);
            }
        }
        out_.resize(static_cast<std::size_t>(put - out_.data()));
        std::copy(want_.begin() + static_cast<std::ptrdiff_t>(from), want_.begin() + static_cast<std::ptrdiff_t>(to),
                  shown_.begin() + static_cast<std::ptrdiff_t>(from));
        col += static_cast<int>(to - from);
        // After the last column the terminal waits to wrap, and where the
        // cursor then stands depends on the terminal's width.
        col_ = col > kTerminalColumns ? 0 : col;
    }
}

// Where a run of glyphs in the pen's look goes on past the cells from `at`
// that show right already: the next cell to draw, when it is a glyph in the
// pen's look and the cursor would reach it by writing those cells again as
// they are (moveTo's bridge of one-byte cells), so that the run may write
// them itself, the same bytes; `rowEnd` when it may not.
std::size_t FrameWriter::bridgeEnd(std::size_t at, std::size_t rowEnd) const {
    constexpr std::size_t kLongestBridge = 4;  // as canBridge's
    std::size_t next = at;
    for (; next != rowEnd && want_[next] == shown_[next]; ++next) {
        const Shown& s = shown_[next];
        if (next - at == kLongestBridge || s.bg != pen_.bg || s.blink != pen_.blink ||
            (s.byte != ' ' && s.fg != pen_.fg) || glyphBytes_[s.byte].size != 1)
            return rowEnd;
    }
    if (next == rowEnd || want_[next].byte == ' ' ||
        !(Shown{0, want_[next].fg, want_[next].bg, want_[next].blink} == Shown{0, pen_.fg, pen_.bg, pen_.blink}))
        return rowEnd;
    return next;
}

// Makes the blank run that starts at `col` show, with the pen already in its
// look: as spaces, an erase of so many cells or an erase to the end of the
// line, whichever is shortest. Returns the column after the cells it drew.
int FrameWriter::eraseFrom(int row, int col) {
    const std::size_t base = static_cast<std::size_t>(row - 1) * kTerminalColumns;
    const Shown blank = want_[base + static_cast<std::size_t>(col - 1)];
    int end = col;   // the run's last column
    int last = col;  // its last column that shows something else
    while (end < kTerminalColumns && want_[base + static_cast<std::size_t>(end)] == blank) {
        ++end;
        if (!(shown_[base + static_cast<std::size_t>(end - 1)] == blank)) last = end;
    }
    const int n = last - col + 1;
    enum class Way { spaces, eraseCells, eraseLine } way = Way::spaces;
    std::size_t best = static_cast<std::size_t>(n);
    const bool erase = erasable(blank.bg, blank.blink);
    if (erase && stepLength(n) < best) {
        best = stepLength(n);
        way = Way::eraseCells;
    }
    if (erase && exactFit_ && end == kTerminalColumns && kEraseLineLength < best) way = Way::eraseLine;
    switch (way) {
        case Way::spaces:
            out_.append(static_cast<std::size_t>(n), ' ');
            col_ = last == kTerminalColumns ? 0 : last + 1;
            break;
        case Way::eraseCells: appendStep(out_, n, escape::kEraseCells); break;
        case Way::eraseLine:
            out_ += escape::kEraseToLineEnd;
            last = kTerminalColumns;
            break;
    }
    std::fill(shown_.begin() + static_cast<std::ptrdiff_t>(base) + col - 1,
              shown_.begin() + static_cast<std::ptrdiff_t>(base) + last, blank);
    return last + 1;
}

void FrameWriter::moveTo(int row, int col) {
    if (row == row_ && col == col_) return;
    // A few cells ahead on the same row, each one byte: rewriting them
    // (at most 4 bytes) is never longer than any step (4 bytes and up from
    // column 2 on), so the choice below needs no weighing.
    if (std::size_t cost = 0; row == row_ && col_ != 0 && col > col_ && canBridge(row, col_, col, cost) &&
                              cost == static_cast<std::size_t>(col - col_)) {
        const std::size_t base = static_cast<std::size_t>(row - 1) * kTerminalColumns;
        for (int c = col_; c < col; ++c) out_ += glyphBytes_[shown_[base + static_cast<std::size_t>(c - 1)].byte].bytes[0];
        col_ = col;
        return;
    }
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
            for (int c = col_; c < col; ++c) out_ += glyphs_[shown_[base + static_cast<std::size_t>(c - 1)].byte];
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
        if (s.bg != pen_.bg || s.blink != pen_.blink || (s.byte != ' ' && s.fg != pen_.fg)) return false;
        cost += glyphs_[s.byte].size();
    }
    return true;
}

// A blank takes the pen's foreground as it is, since it does not show.
void FrameWriter::setPen(const Shown& wanted) {
    Shown cell = wanted;
    if (cell.byte == ' ') cell.fg = penKnown_ ? pen_.fg : 7;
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
