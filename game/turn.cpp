// Placeholder phases until the real bodies land.
#include "game.hpp"

namespace game {

Phase turnStart(Game&) { return Phase::quit; }

}  // namespace game
