// The projection of text and graphics rows.
#include "projection.hpp"

#include <array>
#include <bit>
#include <cstddef>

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
        for (std::size_t col = 0; col < kTextWidth; ++col) {
            const auto v = std::bit_cast<std::uint32_t>(cells[col]);
            const auto byte = static_cast<std::uint8_t>(v);
            out[col] = std::bit_cast<ShownCell>(isBlankByte(byte) ? (v & kBlank) | ' ' : v & kShown);
        }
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
