// The two kinds of blows of the monster phase: the melee exchange with a
// living monster on the player's square, and a monster's own attack.
#pragma once

#include "game.hpp"

namespace game {

// Slot numbers run 1..9.
void meleeExchange(Game& g, int slot);
void monsterAttack(Game& g, int slot);

}  // namespace game
