// The game's own words: the races, the professions and the special monsters
// the rules test, each named once. The rules compare these values; the texts
// are what the screen shows.
#pragma once

#include <iosfwd>
#include <string_view>

namespace game {

// The three elf races differ only in their text; no rule tells them apart.
enum class Race { suurhaltija, harmaahaltija, mustahaltija, ihminen, hobitti, maahinen, kaapio, hiisi, peikko };

enum class Profession { taistelija, maagi, barbaari, varas, pappi, druidi, bardi, ninja, maanviljelija };

std::string_view raceText(Race race);
std::string_view professionText(Profession profession);

std::ostream& operator<<(std::ostream& out, Race race);
std::ostream& operator<<(std::ostream& out, Profession profession);

// The monsters whose names give them acts of their own in the monster phase.
namespace monster {
constexpr std::string_view litsi = "litsi";
constexpr std::string_view sampomonsteri = "Sampomonsteri";
constexpr std::string_view superlitsi = "superlitsi";
constexpr std::string_view kaaosmaagi = "kaaosmaagi";
}  // namespace monster

}  // namespace game
