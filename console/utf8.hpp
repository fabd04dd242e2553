// The one UTF-8 decoder: the key decoder reads typed text with it, the
// directory listing the names on disk.
#pragma once

#include <cstddef>
#include <string_view>

namespace con {

struct Utf8Char {
    enum class Status {
        complete,    // `codePoint` in `size` bytes
        incomplete,  // the bytes so far begin a character; more must follow
        invalid,     // the first `size` bytes are no character
    };
    Status status = Status::incomplete;
    char32_t codePoint = 0;
    std::size_t size = 0;
};

// Decodes the character at the start of `bytes` (which must not be empty).
// Overlong forms, surrogates and values above U+10FFFF are invalid as a
// whole; a byte that breaks a sequence off is not part of the invalid bytes.
Utf8Char decodeUtf8(std::string_view bytes);

}  // namespace con
