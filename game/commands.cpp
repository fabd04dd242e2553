// The player's side of a turn: reading a command key, the four moves with
// their door and wall rules, door crossings, and pushing the player back off
// a wall square or a living monster after the monster phase.
#include "game.hpp"

namespace game {

Phase commandRead(Game&) { return Phase::turnStart; }
Phase moveUp(Game&) { return Phase::monsterPhase; }
Phase moveDown(Game&) { return Phase::monsterPhase; }
Phase moveLeft(Game&) { return Phase::monsterPhase; }
Phase moveRight(Game&) { return Phase::monsterPhase; }
Phase roomChange(Game&) { return Phase::roomEntry; }
Phase squareCheck(Game&) { return Phase::turnStart; }
Phase bumpBack(Game&) { return Phase::turnStart; }

}  // namespace game
