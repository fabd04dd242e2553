// What a terminal window must hold to show the screen: 80 columns and 24
// rows, or 25 while row 25 shows something; and the notice shown instead
// while it is smaller.
#pragma once

#include <string>
#include <string_view>

#include "screen.hpp"

namespace con {

// A terminal window's size in character cells; 0 rows when it is not known.
struct WindowSize {
    int rows = 0;
    int cols = 0;
};

// 25 while any cell of row 25 differs from the blank it held at start (in
// graphics mode, from the mode's blank: the graphics background is the whole
// screen's, not the row's); else 24, since rows 1 to 24 hold all there is.
int rowsNeeded(const Screen& screen);

// Whether a window of `size` can show the screen; one that does not tell its
// size is taken to be large enough.
bool windowFits(WindowSize size, int rowsNeeded);

// The notice a window too small for the picture shows: a Finnish and an
// English line naming the size needed and the size now and how to leave,
// each wrapped to the window's width, the lines joined by CR LF.
std::string sizeNotice(std::string_view program, int rowsNeeded, WindowSize now);

}  // namespace con
