// The monsters' side of a turn.
#include "game.hpp"

namespace game {

Phase monsterPhase(Game&) { return Phase::squareCheck; }

}  // namespace game
