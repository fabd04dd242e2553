// The projection of text and graphics rows.
#include "projection.hpp"

#include <array>
#include <bit>
#include <cstddef>
#include <cstring>

namespace con {

namespace {

// Graphics cells hold palette indices: 0 is the screen background, 1-3 the
// drawing colours of the palette.
constexpr std::array<std::array<std::uint8_t, 3>, 2> kGraphicsPalettes = {{{2, 4, 6}, {3, 5, 15}}};

}  // namespace

void projectRow(const Screen& screen, int row, std::span<ShownCell, kTerminalColumns> out) {
    const std::span<const Cell, kTextWidth> cells = screen.rowCells(row);
    if (screen.mode() == Mode::text) {
        // A cell and its projection as four bytes each (byte, foreground,
        // background, blink), masked without branches, so that the compiler
        // does a row in vector steps.
        static_assert(sizeof(Cell) == 4 && sizeof(ShownCell) == 4);
        constexpr std::uint32_t kShown = 0x01'07'0F'FF;  // blink, bg & 7, fg & 15, byte
        constexpr std::uint32_t kBlank = 0x01'07'00'00;  // a blank keeps its background and blink
        // The row goes through arrays of words of its own, which nothing
        // else can overlap, so that no check of overlap stands in the way.
        std::array<std::uint32_t, kTextWidth> in;
        std::array<std::uint32_t, kTextWidth> shown;
        std::memcpy(in.data(), cells.data(), sizeof in);
        for (std::size_t col = 0; col < kTextWidth; ++col) {
            const std::uint32_t v = in[col];
            const std::uint32_t byte = v & 0xFF;
            const bool blank = (byte == 0) | (byte == ' ') | (byte == 0xFF);  // isBlankByte, without branches
            shown[col] = blank ? (v & kBlank) | ' ' : v & kShown;
        }
        std::memcpy(static_cast<void*>(out.data()), shown.data(), sizeof shown);
        return;
    }
    const auto& palette = kGraphicsPalettes[static_cast<std::size_t>(screen.palette() & 1)];
    const auto background = static_cast<std::uint8_t>(screen.graphicsBackground() & 15);
    const ShownCell blank{' ', 0, background, false};
    for (std::size_t col = 0; col < kGraphicsWidth; ++col) {
        const Cell& c = cells[col];
        const int ink = c.fg & 3;
        const std::uint8_t fg = ink == 0 ? background : palette[static_cast<std::size_t>(ink - 1)];
        out[2 * col] = isBlankByte(c.byte) ? blank : ShownCell{c.byte, fg, background, false};
        out[2 * col + 1] = blank;
    }
}

}  // namespace con
