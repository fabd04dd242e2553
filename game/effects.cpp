// The two area effects shared by spells and monsters.
#include "game.hpp"

namespace game {

Phase boltFlight(Game&) { return Phase::turnStart; }
Phase earthquake(Game&) { return Phase::turnStart; }

}  // namespace game
