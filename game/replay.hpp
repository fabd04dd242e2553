// A recorded game played again in memory, with no terminal: the game's own
// phases fed the recorded keys, each screen handed to the controls.
#pragma once

#include <cstddef>

#include "console/language.hpp"
#include "console/recording.hpp"
#include "console/replay_terminal.hpp"

namespace game {

// Plays the recording until the game or the recording ends and returns how
// many keys were delivered.
std::size_t replayInMemory(const con::recording::Recording& recording, con::ReplayControls& controls,
                           con::Language language = con::Language::finnish);

}  // namespace game
