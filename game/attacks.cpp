// PLACEHOLDER: replaced by the real phases.
#include "game.hpp"

namespace game {
Phase shoot(Game&) { return Phase::turnStart; }
Phase spinKick(Game&) { return Phase::turnStart; }
}  // namespace game
