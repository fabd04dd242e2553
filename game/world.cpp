// Placeholder phases until the real bodies land.
#include "game.hpp"

namespace game {

Phase worldSetup(Game&) { return Phase::quit; }
Phase roomEntry(Game&) { return Phase::quit; }

}  // namespace game
