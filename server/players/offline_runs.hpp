// Runs played in a browser with no server (the page's own game), sent
// afterwards by a logged-in player. The server replays each as it replays
// its own games: a run is ranked only when the replay ends the game exactly
// at its last key, else it is kept flagged with the reason. Runs go on the
// offline board, seeded as free games are (the page chose the clock), so
// no run of the page can stand on the daily board, whose start is the
// server's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "server/play/game_directory.hpp"
#include "server/storage/player_store.hpp"
#include "server/storage/storage.hpp"

namespace server {

// The longest recording a page may send: about 100,000 keys, which the
// replay checks in about a tenth of a second.
inline constexpr std::size_t kLargestOfflineRun = 256 * 1024;

struct OfflineRun {
    std::string game;  // the id it is kept under
    Verdict verdict;
};

// Refused: no recording, a game that has not ended (it can go on in the
// browser), or one this account has sent already.
std::variant<OfflineRun, Refusal> acceptOfflineRun(PlayerStore& players, GameStore& games,
                                                   RecordingStore& recordings, const Account& account,
                                                   std::string_view recording, std::int64_t now);

}  // namespace server
