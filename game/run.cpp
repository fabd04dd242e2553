// The phase loop: one dispatch from a phase's name to its function.
#include <ostream>

#include "game.hpp"

namespace game {

Phase step(Game& g, Phase phase) {
    switch (phase) {
        case Phase::characterCreation: return characterCreation(g);
        case Phase::worldSetup: return worldSetup(g);
        case Phase::roomEntry: return roomEntry(g);
        case Phase::turnStart: return turnStart(g);
        case Phase::levelUp: return levelUp(g);
        case Phase::death: return death(g);
        case Phase::victory: return victory(g);
        case Phase::quit: return quit(g);
        case Phase::commandRead: return commandRead(g);
        case Phase::moveUp: return moveUp(g);
        case Phase::moveDown: return moveDown(g);
        case Phase::moveLeft: return moveLeft(g);
        case Phase::moveRight: return moveRight(g);
        case Phase::roomChange: return roomChange(g);
        case Phase::squareCheck: return squareCheck(g);
        case Phase::bumpBack: return bumpBack(g);
        case Phase::monsterPhase: return monsterPhase(g);
        case Phase::shoot: return shoot(g);
        case Phase::spinKick: return spinKick(g);
        case Phase::spellMenu: return spellMenu(g);
        case Phase::castFailure: return castFailure(g);
        case Phase::heal: return heal(g);
        case Phase::aimedFire: return aimedFire(g);
        case Phase::lightningBolt: return lightningBolt(g);
        case Phase::fireBurst: return fireBurst(g);
        case Phase::pileGrowth: return pileGrowth(g);
        case Phase::teleport: return teleport(g);
        case Phase::fullHeal: return fullHeal(g);
        case Phase::strike: return strike(g);
        case Phase::moodScreen: return moodScreen(g);
        case Phase::yoga: return yoga(g);
        case Phase::pickUp: return pickUp(g);
        case Phase::useMenu: return useMenu(g);
        case Phase::bottleDrink: return bottleDrink(g);
        case Phase::banjoPlay: return banjoPlay(g);
        case Phase::boltFlight: return boltFlight(g);
        case Phase::earthquake: return earthquake(g);
    }
    return Phase::quit;
}

void run(Game& g, Phase first) {
    for (Phase phase = first;;) phase = step(g, phase);
}

std::string_view phaseName(Phase phase) {
    switch (phase) {
        case Phase::characterCreation: return "characterCreation";
        case Phase::worldSetup: return "worldSetup";
        case Phase::roomEntry: return "roomEntry";
        case Phase::turnStart: return "turnStart";
        case Phase::levelUp: return "levelUp";
        case Phase::death: return "death";
        case Phase::victory: return "victory";
        case Phase::quit: return "quit";
        case Phase::commandRead: return "commandRead";
        case Phase::moveUp: return "moveUp";
        case Phase::moveDown: return "moveDown";
        case Phase::moveLeft: return "moveLeft";
        case Phase::moveRight: return "moveRight";
        case Phase::roomChange: return "roomChange";
        case Phase::squareCheck: return "squareCheck";
        case Phase::bumpBack: return "bumpBack";
        case Phase::monsterPhase: return "monsterPhase";
        case Phase::shoot: return "shoot";
        case Phase::spinKick: return "spinKick";
        case Phase::spellMenu: return "spellMenu";
        case Phase::castFailure: return "castFailure";
        case Phase::heal: return "heal";
        case Phase::aimedFire: return "aimedFire";
        case Phase::lightningBolt: return "lightningBolt";
        case Phase::fireBurst: return "fireBurst";
        case Phase::pileGrowth: return "pileGrowth";
        case Phase::teleport: return "teleport";
        case Phase::fullHeal: return "fullHeal";
        case Phase::strike: return "strike";
        case Phase::moodScreen: return "moodScreen";
        case Phase::yoga: return "yoga";
        case Phase::pickUp: return "pickUp";
        case Phase::useMenu: return "useMenu";
        case Phase::bottleDrink: return "bottleDrink";
        case Phase::banjoPlay: return "banjoPlay";
        case Phase::boltFlight: return "boltFlight";
        case Phase::earthquake: return "earthquake";
    }
    return "?";
}

std::ostream& operator<<(std::ostream& out, Phase phase) { return out << phaseName(phase); }

}  // namespace game
