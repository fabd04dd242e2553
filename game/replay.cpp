// The in-memory replay that --dump, --scores, --resume, the server's figures,
// the golden games, the fuzzer and the benchmark share.
#include "replay.hpp"

#include "console/console.hpp"
#include "game.hpp"

namespace game {

// The null display means nothing is drawn; the controls see the screens.
ReplayResult replayInMemory(const con::recording::Recording& recording, con::ReplayControls& controls,
                            con::Language language) {
    con::ReplayTerminal replay(recording, controls, nullptr);
    con::Console console(replay);
    con::Rng rng;
    Game g{{}, console, rng, language};
    ReplayResult result;
    // run loops without returning, so ProgramEnded is the normal way out. result.ending is passed
    // by reference and keeps what run stored before the throw.
    try {
        run(g, result.ending);
    } catch (const con::ProgramEnded&) {
    }
    result.keys = replay.keysDelivered();
    // A run that quits on key 40 of 50 has ended, but not there: false.
    result.endsThere = result.ending != Ending::running && result.keys == recording.keys.size();
    result.player = g.state.player;
    return result;
}

ReplayResult replayInMemory(const con::recording::Recording& recording) {
    con::NoReplayControls quiet;
    return replayInMemory(recording, quiet);
}

void replayOnDisplay(const con::recording::Recording& recording, con::Terminal& display,
                     con::TerminalPlayback::Pace pace, con::Language language,
                     const std::function<int()>& windowRows) {
    con::PlaybackDisplay shown(display, windowRows);
    // Declared outside the loop so that it outlasts the playback rebuilt at each seek.
    con::PlaybackState state;
    const bool toEnd = pace == con::TerminalPlayback::Pace::toEnd;
    // A seek cannot step a game backwards, so SeekTo restarts with a fresh Rng and Game, and from
    // says how many keys to pass unseen.
    for (std::size_t from = 0;;) {
        con::TerminalPlayback playback(shown, pace, recording.keys.size(), state, &shown);
        con::ReplayTerminal replay(recording, playback, &shown, from,
                                   toEnd ? con::GameTime::skipped : con::GameTime::kept);
        con::Console console(replay);
        con::Rng rng;
        Game g{{}, console, rng, language};
        try {
            // ProgramEnded is not caught here; it leaves the endless loop and the function.
            run(g);
        } catch (const con::SeekTo& seek) {
            from = seek.keys;
        }
    }
}

}  // namespace game
