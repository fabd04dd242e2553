// The key help of the command prompt.
#pragma once

#include <string_view>

#include "game.hpp"

namespace game {

// "?" and F1 at the command prompt.
bool isHelpKey(std::string_view key);

// Draws the help over the room, waits for a key (which it takes) and puts
// back the screen as it was, cells, colours and cursor. It draws no random
// number, sounds nothing and changes nothing of the game.
void showHelp(Game& g);

}  // namespace game
