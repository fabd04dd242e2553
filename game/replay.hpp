// A recorded game played again in memory, with no terminal: the game's own
// phases fed the recorded keys, each screen handed to the controls.
#pragma once

#include <cstddef>
#include <functional>

#include "console/language.hpp"
#include "console/playback.hpp"
#include "console/recording.hpp"
#include "console/replay_terminal.hpp"
#include "game.hpp"

namespace game {

// What a replay came to: the keys the game took (the one the run ended at,
// or all of them while it goes on), how the run ended (or that it was still
// going when the recording ran out), whether that end is the recording's
// last key, and the player then (level, points, turn, race, profession).
struct ReplayResult {
    std::size_t keys = 0;
    Ending ending = Ending::running;
    bool endsThere = false;  // the run ended, on the last key of the recording
    Player player;
};

// Plays the recording until the game or the recording ends: the one replay
// that --scores, --resume, the dumps and the server's figures share.
ReplayResult replayInMemory(const con::recording::Recording& recording, con::ReplayControls& controls,
                            con::Language language = con::Language::finnish);
// The same with nothing shown.
ReplayResult replayInMemory(const con::recording::Recording& recording);

// Shows the recording on `display` with the playback keys: paced, with the
// status line while `windowRows` says 25, and seeking, each seek a new
// start with the keys before the one to show played in memory; or to the
// end, without waiting for the game's tones. Ends as a program does, with
// ProgramEnded.
[[noreturn]] void replayOnDisplay(const con::recording::Recording& recording, con::Terminal& display,
                                  con::TerminalPlayback::Pace pace, con::Language language,
                                  const std::function<int()>& windowRows);

}  // namespace game
