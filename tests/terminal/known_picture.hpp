// Pictures with every glyph byte, colour pair and blink, drawn by the keyecho
// test program on the terminal and by the terminal tests in memory.
#pragma once

#include "console/console.hpp"

namespace terminal_test {

// All 256 bytes in 16 rows, each in its own colours, some blinking; a line on
// row 25; the cursor left at (20, 7).
void drawKnownPicture(con::Console& con);

// The 40-column graphics mode over a blue background, palette 1.
void drawGraphicsPicture(con::Console& con);

}  // namespace terminal_test
