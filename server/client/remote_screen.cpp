/*
 * Repaints the console's screen from the terminal model and turns a local key into the bytes a
 * terminal sends for it. Both directions go through code page 437: the picture looks up each
 * cell's glyph to find its byte, while a typed byte is turned into its glyph. Nothing is kept
 * between calls except lookup tables built on first use.
 */
#include "remote_screen.hpp"

#include <algorithm>
#include <array>
#include <map>

#include "console/cp437.hpp"
#include "console/keys.hpp"

namespace client {

namespace {

// The terminal's colour numbers (red before blue) as PC colours.
constexpr std::array<int, 8> kPcOfAnsi = {0, 4, 2, 6, 1, 5, 3, 7};

// Colours outside 0 to 15 give the fallback. Bright ones keep their brightness: 9 maps through
// entry 1 to 4, plus 8 makes 12.
int pcColour(int ansi, int fallback) {
    if (ansi < 0 || ansi > 15) return fallback;
    return kPcOfAnsi[static_cast<std::size_t>(ansi % 8)] + (ansi >= 8 ? 8 : 0);
}

const std::map<std::string, std::uint8_t>& bytesOfGlyphs() {
    static const std::map<std::string, std::uint8_t> table = [] {
        std::map<std::string, std::uint8_t> t;
        // Counting down lets the lowest byte win where several share a glyph, because later
        // assignments overwrite earlier ones.
        for (int b = 255; b >= 0; --b) t[std::string(con::cp437Glyph(static_cast<std::uint8_t>(b)))] = static_cast<std::uint8_t>(b);
        t[" "] = ' ';
        return t;
    }();
    return table;
}

}  // namespace

void copyPicture(const server::TerminalModel& model, con::Screen& screen) {
    const auto& glyphs = bytesOfGlyphs();
    for (int row = 1; row <= con::kRows; ++row)
        for (int col = 1; col <= con::kTextWidth; ++col) {
            const server::TerminalModel::Cell c = model.cell(row, col);
            const auto glyph = glyphs.find(c.glyph);
            screen.locate(row, col);
            // Blinking travels as 16 added to the foreground. The background loses its brightness:
            // 12 becomes 9, then 1.
            screen.setColor(pcColour(c.fg, 7) + (c.blink ? 16 : 0), pcColour(c.bg, 0) % 8);
            screen.writeByte(glyph == glyphs.end() ? '?' : glyph->second);
        }
    // Placed last, since drawing the cells has moved the cursor; clamping keeps it on the text
    // area.
    screen.locate(std::clamp(model.cursorRow(), 1, con::kRows), std::clamp(model.cursorCol(), 1, con::kTextWidth));
}

std::string keyBytes(std::string_view key) {
    using namespace con::keys;
    if (key.size() == 1) {
        const auto byte = static_cast<std::uint8_t>(key[0]);
        // Backspace goes out as DEL.
        if (byte == '\b') return "\x7f";
        if (byte < 0x80) return std::string(key);
        return std::string(con::cp437Glyph(byte));
    }
    static const std::map<std::string, std::string> sequences = {
        {up, "\x1b[A"},       {down, "\x1b[B"},     {right, "\x1b[C"},    {left, "\x1b[D"},
        {home, "\x1b[H"},     {end, "\x1b[F"},      {insert, "\x1b[2~"},  {del, "\x1b[3~"},
        {pageUp, "\x1b[5~"},  {pageDown, "\x1b[6~"}, {function(1), "\x1bOP"}, {function(2), "\x1bOQ"},
        {function(3), "\x1bOR"}, {function(4), "\x1bOS"}, {function(5), "\x1b[15~"}, {function(6), "\x1b[17~"},
        {function(7), "\x1b[18~"}, {function(8), "\x1b[19~"}, {function(9), "\x1b[20~"}, {function(10), "\x1b[21~"},
    };
    const auto it = sequences.find(std::string(key));
    // An unlisted key gives an empty string, so nothing is sent.
    return it == sequences.end() ? std::string() : it->second;
}

}  // namespace client
