// A screen as text, for tests, failure output and replays written to disk:
// the glyphs of every row and, under each, its colours and blink marks.
#pragma once

#include <string>

#include "screen.hpp"

namespace con {

// One row's bytes, exactly as stored (columns 1..width).
std::string rowText(const Screen& screen, int row);
// The whole screen: for every row, the glyphs (bytes below 32 and above 126
// as their UTF-8 code page 437 glyphs), then a line of foreground colours as
// hex digits, background digits and blink marks.
std::string snapshot(const Screen& screen);

}  // namespace con
