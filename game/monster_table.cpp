// The rows of the monster table, slot by slot. The same name may stand in
// several slots with different glyphs or colours.
#include "monster_table.hpp"

#include <array>

#include "vocabulary.hpp"

namespace game {

namespace {

using C = MonsterKind::Colour;

// The colour goes into base, which shownColor hands back unchanged for a fixed kind; the last
// field is unused here and stays 0.
constexpr MonsterKind fixed(std::string_view name, char glyph, int colour) {
    return {name, glyph, C::fixed, colour, 0};
}
// The arguments come roll first, but the struct takes base first: Taika-Jim's 30, 1 is stored as
// base 1, roll 30.
constexpr MonsterKind rolled(std::string_view name, char glyph, int roll, int base) {
    return {name, glyph, C::rolled, base, roll};
}

// Outer index is the slot, inner the kind, both in the order callers number them, so moving a row
// renumbers it. The legend merges rows by exact name: pyjamabanaani shows three glyphs, (, ) and
// C. It has room for 30 different names and four glyphs before each. klooni is written out because
// neither helper makes a player-coloured kind.
constexpr std::array<std::array<MonsterKind, 6>, 9> kTable{{
    {{fixed("pokemoni", '0', 4), fixed("pyjamabanaani", '(', 14), fixed("lumiukko", '8', 15),
      fixed("ogre", 'O', 2), fixed("nakymaton mies", '.', 7), fixed("Herra Tomu", 'B', 8)}},
    {{fixed("lepakko", 'B', 8), fixed("pyjamabanaani", ')', 14), fixed("lumiukko", '8', 15),
      fixed("ogre", 'O', 2), fixed("nakymaton mies", '.', 7), rolled(monster::litsi, 'L', 15, 1)}},
    {{fixed("hiiri", 'r', 7), fixed("pyjamabanaani", 'C', 14), fixed("lumiukko", '8', 15),
      fixed("teletappi", 't', 14), fixed("teletappi", 't', 4), rolled(monster::litsi, 'L', 15, 1)}},
    {{fixed("teletappi", 't', 2), rolled("nallekarhu", 'b', 15, 1), fixed("lumiukko", '8', 15),
      fixed("batman", '$', 8), fixed("terasmies", '$', 4), rolled(monster::sampomonsteri, 'S', 15, 1)}},
    {{fixed("titinalle", 'b', 15), rolled("nallekarhu", 'b', 15, 1),
      {"klooni", '\x02', C::player, 0, 0}, fixed("hamahakkimies", '$', 1),
      fixed("nakymaton mies", '.', 8), fixed("Hammaspeikko", '*', 5)}},
    {{fixed("lepakko", 'B', 8), rolled("halinalle", 'b', 15, 1), fixed("lumiukko", '8', 15),
      fixed("sipulipihvi", '@', 7), fixed("nakymaton mies", '.', 8), rolled("Pekko", 'P', 15, 1)}},
    {{fixed("rotta", 'r', 8), rolled("halinalle", 'b', 15, 1), fixed("lumiukko", '8', 15),
      fixed("ogre", 'O', 2), fixed("HE-MAN", '$', 14), rolled("Kaupparatsu", 'R', 15, 1)}},
    {{fixed("lepakko", 'B', 8), rolled("pikkuponi", 'p', 15, 0), fixed("lumiukko", '8', 15),
      fixed("ogre", 'O', 2), fixed("Mustanaamio", '$', 8), rolled(monster::superlitsi, '.', 2, 7)}},
    {{fixed("rotta", 'r', 8), rolled("pikkuponi", 'p', 15, 1), fixed("lumiukko", '8', 15),
      fixed("ogre", 'O', 2), rolled("Taika-Jim", '$', 30, 1), rolled(monster::kaaosmaagi, 'M', 15, 1)}},
}};

}  // namespace

const MonsterKind& monsterKind(int slot, int kind) { return kTable.at(slot - 1).at(kind - 1); }

}  // namespace game
