// The game's context and its phases. A phase runs its steps in order and
// returns the phase the game continues with; run() loops until the end.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>

#include "console/console.hpp"
#include "console/language.hpp"
#include "console/numbers.hpp"
#include "english_texts.hpp"
#include "state.hpp"

namespace game {

struct Game {
    GameState state;
    con::Console& con;
    con::Rng& rng;
    // Chosen once at start; the rules never look at it.
    con::Language language = con::Language::finnish;

    // One draw: R(n) = floor(r * n).
    double R(double n) { return con::R(rng, n); }
    // A text of the game as the screen shows it (names the player typed are
    // not texts of the game: they are shown as typed).
    std::string text(std::string_view finnish) const { return con::shownText(language, englishTexts(), finnish); }
};

// Every phase, once: the list makes the enum, the declarations of the phase
// functions (each defined in the file named beside it), step's dispatch and
// phaseName. A new phase is one line here and its function.
#define VIMBA_PHASES(PHASE)                                   \
    PHASE(characterCreation) /* creation.cpp */               \
    PHASE(worldSetup)        /* world.cpp */                  \
    PHASE(roomEntry)                                          \
    PHASE(turnStart)         /* turn.cpp */                   \
    PHASE(levelUp)           /* outcome.cpp */                \
    PHASE(death)                                              \
    PHASE(victory)                                            \
    PHASE(quit)                                               \
    PHASE(commandRead)       /* commands.cpp */               \
    PHASE(moveUp)                                             \
    PHASE(moveDown)                                           \
    PHASE(moveLeft)                                           \
    PHASE(moveRight)                                          \
    PHASE(roomChange)                                         \
    PHASE(squareCheck)                                        \
    PHASE(bumpBack)                                           \
    PHASE(monsterPhase)      /* monsters.cpp */               \
    PHASE(shoot)             /* attacks.cpp */                \
    PHASE(spinKick)                                           \
    PHASE(spellMenu)         /* spells.cpp */                 \
    PHASE(castFailure)                                        \
    PHASE(heal)                                               \
    PHASE(aimedFire)                                          \
    PHASE(lightningBolt)                                      \
    PHASE(fireBurst)                                          \
    PHASE(pileGrowth)                                         \
    PHASE(teleport)                                           \
    PHASE(fullHeal)                                           \
    PHASE(strike)                                             \
    PHASE(moodScreen)        /* items.cpp */                  \
    PHASE(yoga)                                               \
    PHASE(pickUp)                                             \
    PHASE(useMenu)                                            \
    PHASE(bottleDrink)                                        \
    PHASE(banjoPlay)                                          \
    PHASE(boltFlight)        /* effects.cpp */                \
    PHASE(earthquake)

enum class Phase {
#define VIMBA_PHASE_ENUMERATOR(name) name,
    VIMBA_PHASES(VIMBA_PHASE_ENUMERATOR)
#undef VIMBA_PHASE_ENUMERATOR
};

#define VIMBA_PHASE_FUNCTION(name) Phase name(Game& g);
VIMBA_PHASES(VIMBA_PHASE_FUNCTION)
#undef VIMBA_PHASE_FUNCTION

// The phase's name as the code writes it, for test output.
std::string_view phaseName(Phase phase);
std::ostream& operator<<(std::ostream& out, Phase phase);

// run.cpp: runs one phase and returns the next; run() goes on from `first`
// until `quit` ends the program.
Phase step(Game& g, Phase phase);
[[noreturn]] void run(Game& g, Phase first = Phase::characterCreation);

// How a run ended, or that it goes on: the victory screen counts as won
// from the moment it is shown.
enum class Ending { running, quit, death, victory };
std::string_view endingName(Ending ending);  // "unfinished", "quit", "death", "victory"
// The same loop as run(), keeping `ending` up to date on the way.
[[noreturn]] void run(Game& g, Ending& ending);

}  // namespace game
