// A text-mode screen of the console drawn as an SVG picture: every cell's
// code page 437 glyph as Unicode in its foreground colour over its
// background colour, from the 16 colours of the PC palette; blinking cells
// blink.
#pragma once

#include <string>

#include "console/screen.hpp"

namespace tools {

// Cells are this many pixels wide and high.
inline constexpr int kCellWidth = 10;
inline constexpr int kCellHeight = 20;

// The whole screen, all 25 rows of 80 cells, as one SVG document.
std::string svgOfScreen(const con::Screen& screen);

}  // namespace tools
