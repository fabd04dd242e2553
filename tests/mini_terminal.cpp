// The model's comparison with a screen.
#include "mini_terminal.hpp"

#include "console/cp437.hpp"

namespace test_support {

std::optional<std::string> MiniTerminal::difference(const con::Screen& screen, int rows) const {
    for (int row = 1; row <= rows; ++row)
        for (int col = 1; col <= con::kTextWidth; ++col) {
            const con::Cell& want = screen.at(row, col);
            const Cell& got = at(row, col);
            const char* what = got.glyph != con::cp437Glyph(want.byte) ? "glyph"
                               : got.bg != want.bg                     ? "background"
                               : got.fg != want.fg                     ? "foreground"
                               : got.blink != want.blink               ? "blink"
                                                                       : nullptr;
            if (what) return std::string(what) + " at " + std::to_string(row) + "," + std::to_string(col);
        }
    return std::nullopt;
}

}  // namespace test_support
