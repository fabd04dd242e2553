// The projection of text and graphics rows.
#include "projection.hpp"

#include <array>
#include <cstddef>

namespace con {

namespace {

// Graphics cells hold palette indices: 0 is the screen background, 1-3 the
// drawing colours of the palette.
constexpr std::array<std::array<std::uint8_t, 3>, 2> kGraphicsPalettes = {{{2, 4, 6}, {3, 5, 15}}};

}  // namespace

// Each call fills the row from the cells alone, keeping nothing between rows. Colours are masked
// to the range the mode can show.
void projectRow(const Screen& screen, int row, std::span<ShownCell, kTerminalColumns> out) {
    const std::span<const Cell, kTextWidth> cells = screen.rowCells(row);
    if (screen.mode() == Mode::text) {
        for (std::size_t col = 0; col < kTextWidth; ++col) {
            const Cell& c = cells[col];
            const auto bg = static_cast<std::uint8_t>(c.bg & 7);
            out[col] = isBlankByte(c.byte) ? ShownCell{' ', 0, bg, c.blink}
                                           : ShownCell{c.byte, static_cast<std::uint8_t>(c.fg & 15), bg, c.blink};
        }
        return;
    }
    const auto& palette = kGraphicsPalettes[static_cast<std::size_t>(screen.palette() & 1)];
    const auto background = static_cast<std::uint8_t>(screen.graphicsBackground() & 15);
    const ShownCell blank{' ', 0, background, false};
    for (std::size_t col = 0; col < kGraphicsWidth; ++col) {
        const Cell& c = cells[col];
        // Ink 1 to 3 picks palette entry 0 to 2, so ink 3 in palette 1 gives colour 15. Ink 0 has
        // no entry and takes the background colour, which hides the glyph while its byte is kept.
        const int ink = c.fg & 3;
        const std::uint8_t fg = ink == 0 ? background : palette[static_cast<std::size_t>(ink - 1)];
        // The glyph goes in the left half and a blank in the right: column 5 fills out[10] and
        // out[11].
        out[2 * col] = isBlankByte(c.byte) ? blank : ShownCell{c.byte, fg, background, false};
        out[2 * col + 1] = blank;
    }
}

}  // namespace con
