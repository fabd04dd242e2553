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
