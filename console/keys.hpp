// Key texts as the keyboard queue reports them: one byte for a key with a
// character, byte 0 and the PC scan code for a key without one.
#pragma once

#include <string>

namespace con::keys {

inline std::string extended(char scanCode) { return std::string(1, '\0') + scanCode; }

inline const std::string esc(1, '\x1b');
inline const std::string enter(1, '\r');
inline const std::string backspace(1, '\b');
inline const std::string up = extended('H');
inline const std::string down = extended('P');
inline const std::string left = extended('K');
inline const std::string right = extended('M');
inline const std::string home = extended('G');
inline const std::string end = extended('O');
inline const std::string pageUp = extended('I');
inline const std::string pageDown = extended('Q');
inline const std::string insert = extended('R');
inline const std::string del = extended('S');
// F1..F10 are scan codes 0x3B..0x44.
inline std::string function(int n) { return extended(static_cast<char>(0x3A + n)); }

}  // namespace con::keys
