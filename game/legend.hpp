// The legend of the help: the monsters as the room shows them, the items
// and the spells, each with a few words, in Finnish and English (in English
// alone for a player who asked for it).
#pragma once

#include "game.hpp"

namespace game {

// Each draws one page of the legend on a cleared screen, ending with the
// line that asks for a key.
void drawMonsterLegend(Game& g);
void drawItemAndSpellLegend(Game& g);

}  // namespace game
