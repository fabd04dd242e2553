// The hall of fame's figures come from the server replaying each finished
// game's recording itself. A game is ranked only when that replay ends the
// game exactly at the recording's last key, with the outcome and the count
// of keys the server wrote down when the game ended; otherwise it is
// flagged, and its reason kept.
#pragma once

#include <cstddef>
#include <string_view>

#include "player_store.hpp"
#include "storage.hpp"

namespace server {

Verdict verifyRecording(const GameRecord& recorded, std::string_view recording);

// Gives a verdict to at most `limit` finished games that have none yet;
// returns how many.
std::size_t verifyFinishedGames(PlayerStore& players, GameStore& games, RecordingStore& recordings,
                                std::size_t limit);

}  // namespace server
