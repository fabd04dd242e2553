// PLACEHOLDER: replaced by the real phases.
#include "game.hpp"

namespace game {
Phase spellMenu(Game&) { return Phase::turnStart; }
Phase castFailure(Game&) { return Phase::turnStart; }
Phase heal(Game&) { return Phase::turnStart; }
Phase aimedFire(Game&) { return Phase::turnStart; }
Phase lightningBolt(Game&) { return Phase::turnStart; }
Phase fireBurst(Game&) { return Phase::turnStart; }
Phase pileGrowth(Game&) { return Phase::turnStart; }
Phase teleport(Game&) { return Phase::turnStart; }
Phase fullHeal(Game&) { return Phase::turnStart; }
Phase strike(Game&) { return Phase::turnStart; }
}  // namespace game
