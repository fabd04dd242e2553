// PLACEHOLDER: replaced by the real phases.
#include "game.hpp"

namespace game {
Phase moodScreen(Game&) { return Phase::turnStart; }
Phase yoga(Game&) { return Phase::turnStart; }
Phase pickUp(Game&) { return Phase::turnStart; }
Phase useMenu(Game&) { return Phase::turnStart; }
Phase bottleDrink(Game&) { return Phase::turnStart; }
Phase banjoPlay(Game&) { return Phase::turnStart; }
}  // namespace game
