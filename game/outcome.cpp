// Placeholder phases until the real bodies land.
#include "game.hpp"

namespace game {

Phase levelUp(Game&) { return Phase::quit; }
Phase death(Game&) { return Phase::quit; }
Phase victory(Game&) { return Phase::quit; }
Phase quit(Game&) { return Phase::quit; }

}  // namespace game
