// A recorded game played again in memory, with no terminal: the game's own
// phases fed the recorded keys, each screen handed to the controls.
#pragma once

#include "console/language.hpp"
#include <cstddef>
#include <string>

#include "console/recording.hpp"
#include "console/replay_terminal.hpp"

namespace game {

// Plays the recording until the game or the recording ends and returns how
// many keys were delivered. A line that turns out bad on the way ends it
// with con::ProgramFailed naming `source` and the line.
std::size_t replayInMemory(con::recording::Reader& recording, const std::string& source,
                           con::ReplayControls& controls, con::Language language = con::Language::finnish);

}  // namespace game
