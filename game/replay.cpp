// The in-memory replay that --dump, the golden games, the fuzzer and the
// benchmark share.
#include "replay.hpp"

#include "console/console.hpp"
#include "game.hpp"

namespace game {

ReplayResult replayInMemory(const con::recording::Recording& recording, con::ReplayControls& controls,
                            con::Language language) {
    con::ReplayTerminal replay(recording, controls, nullptr);
    con::Console console(replay);
    con::Rng rng;
    Game g{{}, console, rng, language};
    ReplayResult result;
    try {
        run(g, result.ending);
    } catch (const con::ProgramEnded&) {
    }
    result.keys = replay.keysDelivered();
    result.player = g.state.player;
    return result;
}

}  // namespace game
