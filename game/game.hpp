// The game's context and its phases. A phase runs its steps in order and
// returns the phase the game continues with; run() loops until the end.
#pragma once

#include <iosfwd>
#include <string_view>

#include "console/console.hpp"
#include "console/numbers.hpp"
#include "state.hpp"

namespace game {

struct Game {
    GameState state;
    con::Console& con;
    con::Rng& rng;

    // One draw: R(n) = floor(r * n).
    double R(double n) { return con::R(rng, n); }
};

enum class Phase {
    characterCreation,
    worldSetup,
    roomEntry,
    turnStart,
    levelUp,
    death,
    victory,
    quit,
    commandRead,
    moveUp,
    moveDown,
    moveLeft,
    moveRight,
    roomChange,
    squareCheck,
    bumpBack,
    monsterPhase,
    shoot,
    spinKick,
    spellMenu,
    castFailure,
    heal,
    aimedFire,
    lightningBolt,
    fireBurst,
    pileGrowth,
    teleport,
    fullHeal,
    strike,
    moodScreen,
    yoga,
    pickUp,
    useMenu,
    bottleDrink,
    banjoPlay,
    boltFlight,
    earthquake,
};

// The phase's name as the code writes it, for test output.
std::string_view phaseName(Phase phase);
std::ostream& operator<<(std::ostream& out, Phase phase);

// creation.cpp
Phase characterCreation(Game& g);
// world.cpp
Phase worldSetup(Game& g);
Phase roomEntry(Game& g);
// turn.cpp
Phase turnStart(Game& g);
// outcome.cpp
Phase levelUp(Game& g);
Phase death(Game& g);
Phase victory(Game& g);
Phase quit(Game& g);
// commands.cpp
Phase commandRead(Game& g);
Phase moveUp(Game& g);
Phase moveDown(Game& g);
Phase moveLeft(Game& g);
Phase moveRight(Game& g);
Phase roomChange(Game& g);
Phase squareCheck(Game& g);
Phase bumpBack(Game& g);
// monsters.cpp
Phase monsterPhase(Game& g);
// attacks.cpp
Phase shoot(Game& g);
Phase spinKick(Game& g);
// spells.cpp
Phase spellMenu(Game& g);
Phase castFailure(Game& g);
Phase heal(Game& g);
Phase aimedFire(Game& g);
Phase lightningBolt(Game& g);
Phase fireBurst(Game& g);
Phase pileGrowth(Game& g);
Phase teleport(Game& g);
Phase fullHeal(Game& g);
Phase strike(Game& g);
// items.cpp
Phase moodScreen(Game& g);
Phase yoga(Game& g);
Phase pickUp(Game& g);
Phase useMenu(Game& g);
Phase bottleDrink(Game& g);
Phase banjoPlay(Game& g);
// effects.cpp
Phase boltFlight(Game& g);
Phase earthquake(Game& g);

// run.cpp: runs one phase and returns the next; run() goes on from `first`
// until `quit` ends the program.
Phase step(Game& g, Phase phase);
[[noreturn]] void run(Game& g, Phase first = Phase::characterCreation);

}  // namespace game
