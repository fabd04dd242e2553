// UTF-8 as the standard defines it: a lead byte that gives the length, then
// continuation bytes of six bits each; only the shortest form counts.
#include "utf8.hpp"

namespace con {

namespace {

std::size_t sequenceLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

}  // namespace

Utf8Char decodeUtf8(std::string_view bytes) {
    using Status = Utf8Char::Status;
    const auto lead = static_cast<unsigned char>(bytes[0]);
    const std::size_t length = sequenceLength(lead);
    if (length == 0) return {Status::invalid, 0, 1};
    char32_t cp = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
        if (k == bytes.size()) return {Status::incomplete, 0, k};
        const auto next = static_cast<unsigned char>(bytes[k]);
        if ((next & 0xC0) != 0x80) return {Status::invalid, 0, k};
        cp = (cp << 6) | (next & 0x3F);
    }
    static constexpr char32_t kLowest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kLowest[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {Status::invalid, 0, length};
    return {Status::complete, cp, length};
}

}  // namespace con
