// The in-memory replay that --dump, the golden games, the fuzzer and the
// benchmark share.
#include "replay.hpp"

#include "console/console.hpp"
#include "game.hpp"

namespace game {

std::size_t replayInMemory(const con::recording::Recording& recording, con::ReplayControls& controls,
                           con::Language language) {
    con::ReplayTerminal replay(recording, controls, nullptr);
    con::Console console(replay);
    con::Rng rng;
    Game g{{}, console, rng, language};
    try {
        run(g);
    } catch (const con::ProgramEnded&) {
    }
    return replay.keysDelivered();
}

}  // namespace game
