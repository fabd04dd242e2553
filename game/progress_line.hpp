// How a run stands, as one line for a program that shows it while the game
// goes on (the game server's lobby): "progress ENDING KEYS LEVEL TURN POINTS
// RACE PROFESSION NAME", the race and profession by number, the name's
// bytes in hex.
#pragma once

#include <cstddef>
#include <string>

#include "game.hpp"

namespace game {

// With its line feed.
std::string progressLine(const Player& player, Ending ending, std::size_t keys);

}  // namespace game
