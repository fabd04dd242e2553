// Placeholder phases until the real bodies land.
#include "game.hpp"

namespace game {

Phase characterCreation(Game&) { return Phase::quit; }

}  // namespace game
