/*
 * Finds the game's name for a race or profession by comparing whole folded strings. The game's
 * names are code page bytes, so each is turned into UTF-8 and, separately, into its English text;
 * both forms are folded like the asked text before the comparison.
 */
#include "server/players/hall_names.hpp"

#include <array>
#include <vector>

#include "console/cp437.hpp"
#include "console/language.hpp"
#include "game/english_texts.hpp"
#include "game/vocabulary.hpp"

namespace server {

namespace {

// The cast keeps bytes above 127 from being passed as negative numbers where char is signed.
std::string utf8Text(std::string_view codePageText) {
    std::string out;
    for (const char c : codePageText) out += con::cp437Glyph(static_cast<std::uint8_t>(c));
    return out;
}

// Lower case, ä and ö without their dots (also the Σ the code page shows
// for the game's ä), so that "KÄÄPIÖ", "kaapio" and "Kääpiö" are one name.
std::string folded(std::string_view text) {
    // Each of these letters takes two bytes in UTF-8, so they are matched as prefixes and the
    // index moves on by the letter's length, not by one.
    static constexpr std::array<std::pair<std::string_view, char>, 5> kLetters = {
        {{"ä", 'a'}, {"Ä", 'a'}, {"ö", 'o'}, {"Ö", 'o'}, {"Σ", 'a'}}};
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        bool replaced = false;
        for (const auto& [letter, plain] : kLetters)
            if (text.substr(i).starts_with(letter)) {
                out += plain;
                i += letter.size();
                replaced = true;
                break;
            }
        if (replaced) continue;
        const char c = text[i++];
        // Bytes of other multi-byte characters lie outside A to Z and pass through unchanged.
        out += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return out;
}

// Trailing spaces are cut because kept compares for equality, where a padded translation would not
// match the bare word.
std::string english(std::string_view finnish) {
    std::string shown = con::shownText(con::Language::english, game::englishTexts(), finnish);
    while (!shown.empty() && shown.back() == ' ') shown.pop_back();
    return shown;
}

std::string kept(std::string_view asked, const std::vector<std::string_view>& names) {
    const std::string wanted = folded(asked);
    for (const std::string_view name : names)
        if (folded(utf8Text(name)) == wanted || folded(english(name)) == wanted) return utf8Text(name);
    return std::string(asked);
}

}  // namespace

std::string keptRaceName(std::string_view asked) {
    using game::Race;
    std::vector<std::string_view> names;
    // Only the races listed here can be found; a new one has to be added to this list as well.
    for (const Race r : {Race::suurhaltija, Race::harmaahaltija, Race::mustahaltija, Race::ihminen, Race::hobitti,
                         Race::maahinen, Race::kaapio, Race::hiisi, Race::peikko})
        names.push_back(game::raceText(r));
    return kept(asked, names);
}

std::string keptProfessionName(std::string_view asked) {
    using game::Profession;
    std::vector<std::string_view> names;
    for (const Profession p : {Profession::taistelija, Profession::maagi, Profession::barbaari, Profession::varas,
                               Profession::pappi, Profession::druidi, Profession::bardi, Profession::ninja,
                               Profession::maanviljelija})
        names.push_back(game::professionText(p));
    return kept(asked, names);
}

}  // namespace server
