// The phase loop: one dispatch from a phase's name to its function.
#include <ostream>

#include "game.hpp"

namespace game {

Phase step(Game& g, Phase phase) {
    switch (phase) {
#define VIMBA_PHASE_CALL(name) \
    case Phase::name: return name(g);
        VIMBA_PHASES(VIMBA_PHASE_CALL)
#undef VIMBA_PHASE_CALL
    }
    return Phase::quit;
}

void run(Game& g, Phase first) {
    for (Phase phase = first;;) phase = step(g, phase);
}

// Victory and a final death hand over to quit; Esc at the command prompt
// goes there straight.
void run(Game& g, Ending& ending) {
    for (Phase phase = Phase::characterCreation;;) {
        const Phase next = step(g, phase);
        if (next == Phase::victory) ending = Ending::victory;
        if (next == Phase::quit && ending == Ending::running)
            ending = phase == Phase::death ? Ending::death : Ending::quit;
        phase = next;
    }
}

std::string_view endingName(Ending ending) {
    switch (ending) {
        case Ending::running: return "unfinished";
        case Ending::quit: return "quit";
        case Ending::death: return "death";
        case Ending::victory: return "victory";
    }
    return "?";
}

std::string_view phaseName(Phase phase) {
    switch (phase) {
#define VIMBA_PHASE_NAME(name) \
    case Phase::name: return #name;
        VIMBA_PHASES(VIMBA_PHASE_NAME)
#undef VIMBA_PHASE_NAME
    }
    return "?";
}

std::ostream& operator<<(std::ostream& out, Phase phase) { return out << phaseName(phase); }

}  // namespace game
