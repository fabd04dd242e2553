/*
 * Formats a run's state as one line of space-separated fields, numbers rounded to whole ones and
 * the name in hex.
 */
#include "progress_line.hpp"

#include <cmath>
#include <cstdio>

namespace game {

std::string progressLine(const Player& p, Ending ending, std::size_t keys) {
    const auto whole = [](float value) { return static_cast<long>(std::lround(value)); };
    char head[160];
    // n serves as the string's length, so the text must fit head; with 64-bit numbers it takes at
    // most 128 bytes.
    const int n = std::snprintf(head, sizeof head, "progress %s %zu %ld %ld %ld %d %d ",
                                std::string(endingName(ending)).c_str(), keys, whole(p.level), whole(p.turn),
                                whole(p.points), static_cast<int>(p.race), static_cast<int>(p.profession));
    std::string line(head, static_cast<std::size_t>(n));
    constexpr char kHex[] = "0123456789abcdef";
    for (const char c : p.name) {
        // Unsigned, or bytes above 127 could index kHex negatively; "A" becomes 41.
        const auto byte = static_cast<unsigned char>(c);
        line += kHex[byte >> 4];
        line += kHex[byte & 15];
    }
    return line + "\n";
}

}  // namespace game
