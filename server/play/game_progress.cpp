// The line comes from the game process, which runs what a player types:
// every field is checked and bounded, the name's bytes become UTF-8 here.
#include "server/play/game_progress.hpp"

#include <charconv>
#include <string>

#include "game/game.hpp"
#include "game/vocabulary.hpp"
#include "server/play/game_figures.hpp"

namespace server {

namespace {

// In bytes, before the conversion to UTF-8: at most 128 hex digits on the line.
constexpr std::size_t kLongestName = 64;
// Also keeps the figures within a 32-bit int, to which figuresOf rounds them.
constexpr long kLargestFigure = 1'000'000'000;
// Counts from the last enumerator, as does the next line: one added after it would be refused
// until this is changed.
constexpr int kRaces = static_cast<int>(game::Race::peikko) + 1;
constexpr int kProfessions = static_cast<int>(game::Profession::maanviljelija) + 1;

// The next word of `line`, which loses it and the space after it.
std::string_view word(std::string_view& line) {
    // Without a space the whole rest is the word and `line` becomes empty. Two spaces in a row
    // give an empty word, which number() refuses.
    const std::size_t space = line.find(' ');
    const std::string_view w = line.substr(0, space);
    line = space == std::string_view::npos ? std::string_view() : line.substr(space + 1);
    return w;
}

// The whole text must be the number: "12x" stops at the x and fails, as do an empty text, a
// leading plus and, for an unsigned type, a minus. `out` may be written even on failure, so it
// counts only when this returns true.
template <class Number>
bool number(std::string_view text, Number low, Number high, Number& out) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc{} && end == text.data() + text.size() && out >= low && out <= high;
}

std::optional<game::Ending> endingFromName(std::string_view name) {
    for (const game::Ending e : {game::Ending::running, game::Ending::quit, game::Ending::death, game::Ending::victory})
        if (game::endingName(e) == name) return e;
    return std::nullopt;
}

// "4b69" gives the two bytes "Ki"; an empty text gives an empty name.
std::optional<std::string> bytesOfHex(std::string_view hex) {
    if (hex.size() % 2 != 0 || hex.size() > 2 * kLongestName) return std::nullopt;
    std::string out;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        unsigned byte = 0;
        const auto [end, ec] = std::from_chars(hex.data() + i, hex.data() + i + 2, byte, 16);
        // The end is checked too, since "4x" would otherwise pass as 4.
        if (ec != std::errc{} || end != hex.data() + i + 2) return std::nullopt;
        out += static_cast<char>(byte);
    }
    return out;
}

}  // namespace

// Reads the fields in the order they are written and gives nothing if one is wrong, so a caller
// never sees half a line. The final newline is required: a line cut short is refused.
std::optional<GameFigures> parseProgressLine(std::string_view line) {
    if (!line.ends_with('\n')) return std::nullopt;
    line.remove_suffix(1);
    if (word(line) != "progress") return std::nullopt;
    const std::optional<game::Ending> ending = endingFromName(word(line));
    std::size_t keys = 0;
    long level = 0, turn = 0, points = 0;
    int race = 0, profession = 0;
    // Each word() call takes its field off `line`, so the order of these tests is the line's
    // format; || keeps it from left to right. The type is named for `keys` because the int 0 and
    // the long bound would not deduce to one type.
    if (!ending || !number<std::size_t>(word(line), 0, kLargestFigure, keys) ||
        !number(word(line), -kLargestFigure, kLargestFigure, level) ||
        !number(word(line), -kLargestFigure, kLargestFigure, turn) ||
        !number(word(line), -kLargestFigure, kLargestFigure, points) || !number(word(line), 0, kRaces - 1, race) ||
        !number(word(line), 0, kProfessions - 1, profession))
        return std::nullopt;
    // The name is all that remains, so an extra field after it brings in a space and is refused as
    // bad hex.
    const std::optional<std::string> name = bytesOfHex(line);
    if (!name) return std::nullopt;
    // A Player serves as carrier so that figuresOf names, converts and rounds just as it does for
    // a replay.
    game::Player player;
    player.name = *name;
    player.race = static_cast<game::Race>(race);
    player.profession = static_cast<game::Profession>(profession);
    player.level = static_cast<float>(level);
    player.turn = static_cast<float>(turn);
    player.points = static_cast<float>(points);
    return figuresOf(player, *ending, keys);
}

}  // namespace server
