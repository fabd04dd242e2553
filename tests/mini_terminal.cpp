// The model's comparison with a screen.
#include "mini_terminal.hpp"

#include <string_view>

#include "console/cp437.hpp"

namespace test_support {

namespace {

// Byte 255 of code page 437 is a no-break space, which looks the same as a space.
bool isBlankGlyph(std::string_view glyph) { return glyph == " " || glyph == "\u00A0"; }

}  // namespace

std::optional<std::string> MiniTerminal::difference(const con::Screen& screen, int rows) const {
    for (int row = 1; row <= rows_; ++row)
        for (int col = 1; col <= cols_; ++col) {
            const Cell& got = at(row, col);
            const std::string where = " at " + std::to_string(row) + "," + std::to_string(col);
            if (row > rows || col > con::kTextWidth) {
                // Cells start with background 0, not -1, so a cell out here passes only once it
                // has been erased or written with the default background.
                if (got.bg != -1) return "background beyond the picture" + where;
                continue;
            }
            const con::Cell& want = screen.at(row, col);
            const std::string_view glyph = con::cp437Glyph(want.byte);
            const bool blank = isBlankGlyph(glyph);
            // The first mismatch names the fault. The erase test comes first, so an erase in
            // colour 4 is reported even where the screen wants background 4, and so is one in the
            // default background, -1. A blank skips the foreground test, since its colour cannot
            // be seen.
            const char* what = got.erased && (got.bg != 0 || got.blink)      ? "an erase in a colour other than black"
                               : got.bg != want.bg                            ? "background"
                               : got.blink != want.blink                      ? "blink"
                               : blank && !isBlankGlyph(got.glyph)            ? "glyph"
                               : !blank && got.glyph != glyph                 ? "glyph"
                               : !blank && got.fg != want.fg                  ? "foreground"
                                                                              : nullptr;
            if (what) return std::string(what) + where;
        }
    return std::nullopt;
}

}  // namespace test_support
