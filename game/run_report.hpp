// What is said of a run once the terminal is given back: one line below the
// last picture with how it ended, the turn and the level, and for a game
// that can go on the command that continues it.
#pragma once

#include <string>

#include "game.hpp"

namespace game {

// How far a live run got; kept up to date while it runs.
struct RunReport {
    Ending ending = Ending::running;
    Player player;
};

// `signal` is the one the run ended by (SIGHUP for a terminal gone), 0 for
// none; `failed` an error ended it; `goOn` is the command that continues
// it, empty for none.
std::string endOfRunLine(const RunReport& report, int signal, bool failed, const std::string& goOn);

// `text` as one word for a POSIX shell, quoted only when it must be.
std::string shellWord(const std::string& text);

}  // namespace game
