// The rolls of character creation, in the order the creation screens make
// them: the start values, the chosen race (1 to 7) and profession (1 to 9),
// the clamps, the ammunition bonus.
#pragma once

#include "game.hpp"

namespace game {

void setStartValues(GameState& s);
void applyRace(Game& g, int choice);
void applyProfession(Game& g, int choice);
void clampAttributes(Player& p);
void addAmmoBonus(Game& g, Player& p);

}  // namespace game
