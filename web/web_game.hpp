// A game in the page: a new one seeded from the page's clock, or one
// continued from its recording as `vimba --resume` continues it (the
// recorded keys replayed in memory, the quitting Esc and a cut line left
// out). Either way the recording goes to the host as it grows.
#pragma once

#include <string>
#include <string_view>

#include "console/language.hpp"
#include "host.hpp"

namespace web {

// How a game in the page ended: status 0 when it ended as a program ends,
// else 1 and why.
struct GameEnd {
    int status = 0;
    std::string message;
};

GameEnd playNewGame(Host& host, con::Language language);
// A recording that cannot be read, or whose game ended in death or victory,
// is not continued: status 1 and why.
GameEnd continueGame(Host& host, std::string_view recordingText, con::Language language);

}  // namespace web
