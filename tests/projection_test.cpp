// The projection of the model onto terminal cells, cell by cell: blanks by
// their background and blink alone, colours in the terminal's ranges, and
// graphics cells two columns wide in the palette's colours.
#include "console/projection.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

namespace {

using con::Screen;
using con::ShownCell;

// Projects one row, counted from 1, into an array counted from 0: terminal column c is element c -
// 1.
std::array<ShownCell, con::kTerminalColumns> projected(const Screen& s, int row) {
    std::array<ShownCell, con::kTerminalColumns> out{};
    con::projectRow(s, row, out);
    return out;
}

TEST(Projection, TextCells) {
    struct Case {
        const char* what;
        int fg, bg;
        std::uint8_t byte;
        ShownCell shown;
    };
    // Foregrounds from 16 up mean blinking: 20 is colour 4 with blink, and 31 is 15 with blink.
    // Background 12 shows as 12 - 8 = 4. Blanks all come out as a space with foreground 0, so
    // blanks that look alike compare equal whatever byte or colour they were written with.
    const Case cases[] = {
        {"a glyph in its colours", 14, 1, 'A', {'A', 14, 1, false}},
        {"a blinking glyph", 20, 2, '*', {'*', 4, 2, true}},
        {"a high background shows modulo 8", 7, 12, 'x', {'x', 7, 4, false}},
        {"a space keeps only its background", 14, 3, ' ', {' ', 0, 3, false}},
        {"byte 0 is a blank", 15, 5, 0, {' ', 0, 5, false}},
        {"byte 255 is a blank", 15, 6, 0xFF, {' ', 0, 6, false}},
        {"a blinking blank keeps its blink", 31, 1, ' ', {' ', 0, 1, true}},
        {"a code page glyph stays its byte", 10, 0, 0xB0, {0xB0, 10, 0, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Screen s;
        // Column 80 is the last one, element 79 of the row, so the cell is also checked at the
        // picture's right edge.
        s.locate(3, 80);
        s.setColor(c.fg, c.bg);
        s.writeByte(c.byte);
        const auto row = projected(s, 3);
        EXPECT_EQ(row[79], c.shown);
        EXPECT_EQ(row[78], (ShownCell{' ', 0, 0, false})) << "the cell before is an untouched blank";
    }
}

TEST(Projection, GraphicsCellsAreTwoColumnsInThePalettesColours) {
    struct Case {
        int background, palette;
        std::uint8_t ink;  // the palette colour of a drawn glyph
    };
    // In graphics mode setColor takes a background and a palette, not a foreground. Glyphs are
    // expected in colour 6 with palette 0 and in 15 with palette 1, and background 20 wraps to 20
    // - 16 = 4.
    for (const Case c : {Case{1, 0, 6}, Case{20, 1, 15}, Case{9, 0, 6}}) {
        SCOPED_TRACE(c.background);
        Screen s;
        s.setGraphicsMode();
        s.setColor(c.background, c.palette);
        // Graphics column 40 covers terminal columns 79 and 80, elements 78 and 79. The glyph goes
        // in the first, and the second is a blank on the same background.
        s.locate(2, 40);
        s.writeByte('Q');
        const auto bg = static_cast<std::uint8_t>(c.background % 16);
        const auto row = projected(s, 2);
        EXPECT_EQ(row[78], (ShownCell{'Q', c.ink, bg, false}));
        EXPECT_EQ(row[79], (ShownCell{' ', 0, bg, false}));
        // Nothing was written here or in row 25, yet both show the background colour, unlike
        // untouched text cells, which stay at 0.
        EXPECT_EQ(row[0], (ShownCell{' ', 0, bg, false}));
        EXPECT_EQ(projected(s, 25)[5], (ShownCell{' ', 0, bg, false})) << "every row is over the background";
    }
}

}  // namespace
