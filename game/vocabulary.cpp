// The texts of the races and professions, as the status panel shows them.
#include "vocabulary.hpp"

#include <ostream>

namespace game {

// drawNameBlock passes these texts through g.text before showing them, so a spelling changed here
// changes what is asked for there. The views point at string literals and stay valid for the whole
// run.
std::string_view raceText(Race race) {
    switch (race) {
        case Race::suurhaltija: return "Suurhaltija";
        case Race::harmaahaltija: return "Harmaahaltija";
        case Race::mustahaltija: return "Mustahaltija";
        case Race::ihminen: return "Ihminen";
        case Race::hobitti: return "Hobitti";
        case Race::maahinen: return "Maahinen";
        case Race::kaapio: return "Kaapio";
        case Race::hiisi: return "Hiisi";
        case Race::peikko: return "Peikko";
    }
    return "";
}

std::string_view professionText(Profession profession) {
    switch (profession) {
        case Profession::taistelija: return "Taistelija";
        case Profession::maagi: return "Maagi";
        case Profession::barbaari: return "Barbaari";
        case Profession::varas: return "Varas";
        case Profession::pappi: return "Pappi";
        case Profession::druidi: return "Druidi";
        case Profession::bardi: return "Bardi";
        case Profession::ninja: return "Ninja";
        // The last letter is the single byte E4, not UTF-8. A hex escape takes in every hex digit
        // after it, so a letter from a to f must not follow directly.
        case Profession::maanviljelija: return "Maanviljelij\xE4";
    }
    // Reached only by a value outside the enumeration, such as one made by a cast.
    return "";
}

std::ostream& operator<<(std::ostream& out, Race race) { return out << raceText(race); }

std::ostream& operator<<(std::ostream& out, Profession profession) { return out << professionText(profession); }

}  // namespace game
