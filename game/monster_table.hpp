// The monster table: for each of the nine room slots and each kind 1 to 6,
// the monster's name, glyph and how its colour is chosen.
#pragma once

#include <string_view>

namespace game {

struct MonsterKind {
    enum class Colour {
        fixed,   // `base`
        rolled,  // R(roll) + base, drawn when the row is applied
        player,  // the player's glyph colour at that moment
    };
    std::string_view name;
    char glyph;
    Colour colour;
    int base;
    int roll;
};

// slot 1..9, kind 1..6.
const MonsterKind& monsterKind(int slot, int kind);

}  // namespace game
