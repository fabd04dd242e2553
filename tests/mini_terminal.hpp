// The small terminal model that frames are replayed into, for the frame
// writer's tests and its fuzzer: it understands exactly the sequences a
// frame may contain.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/frame_writer.hpp"
#include "console/screen.hpp"

namespace test_support {

// A terminal understanding exactly the sequences a frame may contain;
// anything else is an error, and the bytes after it are not looked at.
// Erases fill with the pen's background and blink, as on the Linux console;
// an erased cell is remembered as such, since a terminal multiplexer reports
// it in its own default colours (black), whatever the pen was.
class MiniTerminal {
public:
    // A window of `rows` rows and `cols` columns. The picture needs 24 or 25
    // rows and 80 columns; the default is larger, so that an erase reaching
    // beyond the picture shows.
    explicit MiniTerminal(int rows = con::kRows + 1, int cols = con::kTerminalColumns + 2)
        : cols_(cols), rows_(rows), cells_(static_cast<std::size_t>(cols * rows)) {}

    struct Cell {
        std::string glyph = " ";
        int fg = 7;
        int bg = 0;
        bool blink = false;
        bool erased = false;  // by an erase, not written
    };

    bool feed(const std::string& bytes) {
        std::size_t i = 0;
        while (i < bytes.size()) {
            const auto b = static_cast<unsigned char>(bytes[i]);
            if (b == 0x1b) {
                if (i + 1 >= bytes.size()) return fail("an Esc at the end of a frame");
                if (bytes[i + 1] != '[') return fail("only CSI sequences expected");
                std::size_t end = i + 2;
                while (end < bytes.size() && !(bytes[end] >= 0x40 && bytes[end] <= 0x7e)) ++end;
                if (end >= bytes.size()) return fail("unterminated sequence");
                if (!csi(bytes.substr(i + 2, end - i - 2), bytes[end])) return false;
                i = end + 1;
            } else if (b == '\r') {
                col_ = 1;
                wrapPending_ = false;
                ++i;
            } else if (b == '\n') {
                if (row_ >= std::min(rows_, con::kRows)) return fail("a line feed on the picture's last row");
                ++row_;
                wrapPending_ = false;
                ++i;
            } else {
                if (b < 0x20) return fail("control byte " + std::to_string(b) + " in a frame");
                std::size_t len = b < 0x80 ? 1 : b >= 0xE0 ? 3 : 2;
                if (wrapPending_) return fail("a glyph written past the last column");
                Cell& c = cells_[index(row_, col_)];
                c = Cell{bytes.substr(i, len), fg_, bg_, blink_};
                if (col_ == cols_)
                    wrapPending_ = true;
                else
                    ++col_;
                i += len;
            }
        }
        return true;
    }

    const Cell& at(int row, int col) const { return cells_[index(row, col)]; }
    int rows() const { return rows_; }
    int cols() const { return cols_; }
    int row() const { return row_; }
    int col() const { return col_; }
    bool cursorShown() const { return cursorShown_; }
    // Why the last feed failed.
    const std::string& error() const { return error_; }
    // The first cell, in reading order, where the terminal does not show the
    // text-mode model in its first `rows` rows as the eye sees it: background
    // and blink everywhere, glyph and foreground where the byte is not blank
    // (0, 32 and 255 show nothing). Cells erased on the picture must be black
    // and still, as a multiplexer would report them. Beyond the picture the
    // terminal must keep its own colours. Nothing when it shows the model.
    std::optional<std::string> difference(const con::Screen& screen, int rows = con::kRows) const;

private:
    bool fail(std::string why) {
        error_ = std::move(why);
        return false;
    }

    std::size_t index(int row, int col) const { return static_cast<std::size_t>((row - 1) * cols_ + col - 1); }

    void erase(int row, int from, int to) {
        for (int col = from; col <= to; ++col) cells_[index(row, col)] = Cell{" ", fg_, bg_, blink_, true};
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

    bool csi(const std::string& params, char final) {
        if (params == "?25" && (final == 'h' || final == 'l')) {
            cursorShown_ = final == 'h';
            return true;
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
                if (first != 2) return fail("a partial erase");
                for (int row = 1; row <= rows_; ++row) erase(row, 1, cols_);
                break;
            case 'K':
                if (n[0] > 0) return fail("an erase of the line's start");
                erase(row_, col_, cols_);
                break;
            case 'X': erase(row_, col_, std::min(cols_, col_ + first - 1)); break;
            case 'm':
                if (!sgr(n)) return false;
                break;
            default: return fail("unexpected sequence ESC [" + params + final);
        }
        // On a window wider than the picture a glyph in its last column
        // leaves the cursor beyond it; only moves must stay on the picture.
        const bool move = std::string_view("HABCD").find(final) != std::string_view::npos;
        if (move && !(row_ >= 1 && row_ <= std::min(rows_, con::kRows) && col_ >= 1 && col_ <= con::kTerminalColumns))
            return fail("cursor moved off the picture to " + std::to_string(row_) + "," + std::to_string(col_));
        return true;
    }

    bool sgr(const std::vector<int>& n) {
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
                if (found < 0) return fail("not a PC colour");
                (p == 38 ? fg_ : bg_) = found;
                i += 4;
            } else {
                return fail("unexpected SGR parameter " + std::to_string(p));
            }
        }
        return true;
    }

    int cols_;
    int rows_;
    std::vector<Cell> cells_;
    int row_ = 1;
    int col_ = 1;
    bool wrapPending_ = false;
    int fg_ = -1;
    int bg_ = -1;
    bool blink_ = false;
    bool cursorShown_ = true;
    std::string error_;
};

}  // namespace test_support
