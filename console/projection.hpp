// What the model's screen looks like on a terminal, cell by cell: the
// projection the frame writer diffs against what the terminal shows. A
// blank (byte 0, 32 or 255, which show no glyph) is held as a space with
// foreground 0, since its foreground does not show; its blink does, as a
// bright background on the Linux console. A graphics cell is two terminal
// cells, its glyph in the palette's colour over the graphics background.
#pragma once

#include <bit>
#include <cstdint>
#include <span>

#include "screen.hpp"

namespace con {

// A terminal is at least this wide for the picture; graphics cells are two
// terminal columns each.
constexpr int kTerminalColumns = kTextWidth;

struct ShownCell {
    std::uint8_t byte = ' ';
    std::uint8_t fg = 7;
    std::uint8_t bg = 0;
    bool blink = false;
    // The four fields at once: the frame writer compares every cell of a
    // changed row.
    friend bool operator==(const ShownCell& a, const ShownCell& b) {
        return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
    }
};
// Code that takes a cell as four bytes finds its byte in the low eight bits.
static_assert(sizeof(ShownCell) == 4 && std::endian::native == std::endian::little);

// Bytes whose glyph shows nothing but the background.
constexpr bool isBlankByte(std::uint8_t byte) { return byte == 0 || byte == ' ' || byte == 0xFF; }

// The terminal cells of one screen row.
void projectRow(const Screen& screen, int row, std::span<ShownCell, kTerminalColumns> out);

}  // namespace con
