// A terminal acts on C0 and C1 controls (ESC starts a sequence, and an 8-bit
// terminal reads a lone 0x9B as one), so none may reach it from a message.
#include "printable.hpp"

#include "utf8.hpp"

namespace con {

namespace {

void appendEscaped(std::string& out, std::string_view bytes) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        out += "\\x";
        out += kHex[b >> 4];
        out += kHex[b & 15];
    }
}

bool isControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

}  // namespace

std::string printable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        const Utf8Char c = decodeUtf8(text);
        // A sequence cut off at the end of the text is as invalid as any.
        const std::size_t size = c.status == Utf8Char::Status::incomplete ? text.size() : c.size;
        const std::string_view bytes = text.substr(0, size);
        if (c.status == Utf8Char::Status::complete && !isControl(c.codePoint))
            out += bytes;
        else
            appendEscaped(out, bytes);
        text.remove_prefix(size);
    }
    return out;
}

}  // namespace con
