// The terminal control sequences the programs write, named once: the frame
// writer, the terminal session and the Linux terminal all use these.
#pragma once

#include <string_view>

namespace con::escape {

// Control Sequence Introducer, the start of every sequence below.
inline constexpr std::string_view kCsi = "\x1b[";
// Colours and blink back to the terminal's own.
inline constexpr std::string_view kResetAttributes = "\x1b[0m";
inline constexpr std::string_view kShowCursor = "\x1b[?25h";
inline constexpr std::string_view kHideCursor = "\x1b[?25l";
// Cursor to the top left, then the whole terminal cleared.
inline constexpr std::string_view kHomeAndClear = "\x1b[H\x1b[2J";
// The whole terminal cleared, in the current background colour.
inline constexpr std::string_view kClear = "\x1b[2J";
// From the cursor to the end of its line erased, in the current background.
inline constexpr std::string_view kEraseToLineEnd = "\x1b[K";
// The final byte of CSI n X: n cells from the cursor erased, in the current
// background, the cursor staying where it is.
inline constexpr char kEraseCells = 'X';
// What a program leaves behind when it knows nothing of the picture: the
// terminal's own colours and a shown cursor.
inline constexpr std::string_view kResetAndShowCursor = "\x1b[0m\x1b[?25h";
// The terminal's bell (BEL), for VIMBA_SOUND=bell.
inline constexpr std::string_view kBell = "\a";

}  // namespace con::escape
