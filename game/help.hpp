// The key help of the command prompt.
#pragma once

#include <string_view>

#include "game.hpp"

namespace game {

// "?" and F1 at the command prompt.
bool isHelpKey(std::string_view key);

// Draws the help over the room, then at each key the next page of the
// legend (monsters, then items and spells), and after the last page, or at
// Esc on any page, puts back the screen as it was, cells, colours and
// cursor. The keys it reads are its own. It draws no random
// number, sounds nothing and changes nothing of the game.
void showHelp(Game& g);

}  // namespace game
