// The code page 437 glyphs of the PC screen as Unicode, both ways: bytes to
// UTF-8 for drawing, typed code points back to bytes for the keyboard.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace con {

// The glyph of a screen byte as UTF-8. Bytes 0 and 32 are a space.
std::string_view cp437Glyph(std::uint8_t byte);

// The byte whose glyph is `codePoint`; code points below 128 stand for
// themselves. Empty for a code point the code page cannot show.
std::optional<std::uint8_t> cp437FromCodePoint(char32_t codePoint);

}  // namespace con
