// Key names: a printable ASCII key is its own character, a key of the code
// page's upper half its glyph, the keys without a character their usual names
// (arrows, F1 to F12, ...), control bytes "Ctrl-" and a letter. Whatever has
// no such name is "Byte-HH" or "Scan-HH" in hex, so every key text has one.
#include "key_names.hpp"

#include <array>
#include <charconv>
#include <cstdint>
#include <utility>

#include "cp437.hpp"
#include "keys.hpp"

namespace con {

namespace {

struct Named {
    std::string_view name;
    std::string_view key;
};

const std::array<Named, 6> kByteNames{{
    {"Space", " "},
    {"Esc", "\x1b"},
    {"Enter", "\r"},
    {"Backspace", "\b"},
    {"Tab", "\t"},
    {"Null", std::string_view("\0", 1)},
}};

// Scan codes of the keys without a character that the key decoder reports.
const std::array<std::pair<std::string_view, char>, 24> kScanNames{{
    {"Up", 'H'},         {"Down", 'P'},       {"Left", 'K'},        {"Right", 'M'},
    {"Home", 'G'},       {"End", 'O'},        {"PageUp", 'I'},      {"PageDown", 'Q'},
    {"Insert", 'R'},     {"Delete", 'S'},     {"F1", '\x3B'},       {"F2", '\x3C'},
    {"F3", '\x3D'},      {"F4", '\x3E'},      {"F5", '\x3F'},       {"F6", '\x40'},
    {"F7", '\x41'},      {"F8", '\x42'},      {"F9", '\x43'},       {"F10", '\x44'},
    {"F11", '\x85'},     {"F12", '\x86'},     {"ShiftTab", '\x0F'}, {"CtrlAt", '\x03'},
}};

constexpr std::string_view kCtrl = "Ctrl-";
constexpr std::string_view kByte = "Byte-";
constexpr std::string_view kScan = "Scan-";

std::string hex(std::uint8_t value) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    return {kDigits[value >> 4], kDigits[value & 15]};
}

std::optional<std::uint8_t> parseHex(std::string_view digits) {
    if (digits.size() != 2) return std::nullopt;
    unsigned value = 0;
    for (char c : digits) {
        const bool digit = c >= '0' && c <= '9';
        const bool letter = c >= 'A' && c <= 'F';
        if (!digit && !letter) return std::nullopt;
        value = value * 16 + static_cast<unsigned>(digit ? c - '0' : c - 'A' + 10);
    }
    return static_cast<std::uint8_t>(value);
}

// Control bytes 1 to 31 without a name of their own: Ctrl-A to Ctrl-_.
bool isCtrlByte(std::uint8_t b) { return b >= 1 && b < 32; }

std::string byteName(std::uint8_t b) {
    for (const Named& n : kByteNames)
        if (n.key.size() == 1 && static_cast<std::uint8_t>(n.key[0]) == b) return std::string(n.name);
    if (b > 32 && b < 127) return std::string(1, static_cast<char>(b));
    if (isCtrlByte(b)) return std::string(kCtrl) + static_cast<char>('@' + b);
    // The glyph names the upper half, except the last byte, which shows as
    // a blank.
    if (b >= 128 && b < 255) return std::string(cp437Glyph(b));
    return std::string(kByte) + hex(b);
}

std::string scanName(char scan) {
    for (const auto& [name, code] : kScanNames)
        if (code == scan) return std::string(name);
    return std::string(kScan) + hex(static_cast<std::uint8_t>(scan));
}

// The code point of a name that is one UTF-8 character, if it is one.
std::optional<char32_t> singleCodePoint(std::string_view name) {
    const auto lead = static_cast<unsigned char>(name[0]);
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    if (length == 1 || name.size() != length) return std::nullopt;
    char32_t cp = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        const auto b = static_cast<unsigned char>(name[i]);
        if ((b & 0xC0) != 0x80) return std::nullopt;
        cp = (cp << 6) | (b & 0x3F);
    }
    return cp;
}

}  // namespace

std::string keyName(std::string_view key) {
    if (key.size() == 2 && key[0] == '\0') return scanName(key[1]);
    if (key.size() == 1) return byteName(static_cast<std::uint8_t>(key[0]));
    // Not a key text the queue can hold; named byte by byte so that nothing
    // is lost, though no name reads back to it.
    std::string name = "?";
    for (char c : key) name += hex(static_cast<std::uint8_t>(c));
    return name;
}

std::optional<std::string> keyFromName(std::string_view name) {
    if (name.empty()) return std::nullopt;
    if (name.size() == 1) {
        const auto b = static_cast<std::uint8_t>(name[0]);
        if (b > 32 && b < 127) return std::string(name);
        return std::nullopt;
    }
    for (const Named& n : kByteNames)
        if (n.name == name) return std::string(n.key);
    for (const auto& [scanKeyName, code] : kScanNames)
        if (scanKeyName == name) return keys::extended(code);
    if (name.size() == kCtrl.size() + 1 && name.starts_with(kCtrl)) {
        const char c = name.back();
        const auto b = static_cast<std::uint8_t>(c - '@');
        if (c >= 'A' && c <= '_' && isCtrlByte(b) && byteName(b) == name) return std::string(1, static_cast<char>(b));
        return std::nullopt;
    }
    if (name.starts_with(kByte)) {
        const auto b = parseHex(name.substr(kByte.size()));
        if (b && byteName(*b) == name) return std::string(1, static_cast<char>(*b));
        return std::nullopt;
    }
    if (name.starts_with(kScan)) {
        const auto s = parseHex(name.substr(kScan.size()));
        if (s && scanName(static_cast<char>(*s)) == name) return keys::extended(static_cast<char>(*s));
        return std::nullopt;
    }
    if (const auto cp = singleCodePoint(name)) {
        const auto b = cp437FromCodePoint(*cp);
        if (b && *b >= 128 && byteName(*b) == name) return std::string(1, static_cast<char>(*b));
    }
    return std::nullopt;
}

}  // namespace con
