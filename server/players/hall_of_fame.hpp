// The hall of fame's figures come from the server replaying each finished
// game's recording itself. A game is ranked only when that replay ends the
// game exactly at the recording's last key, with the outcome and the count
// of keys the server wrote down when the game ended; otherwise it is
// flagged, and its reason kept.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "game/replay.hpp"
#include "server/off_loop.hpp"
#include "server/storage/player_store.hpp"
#include "server/storage/storage.hpp"

namespace server {

// The verdict on `recorded` from `replay`, the replay of `recording` (none:
// no readable recording).
Verdict verdictOf(const GameRecord& recorded, std::string_view recording,
                  const std::optional<game::ReplayResult>& replay);
// The same, replaying the recording here.
Verdict verifyRecording(const GameRecord& recorded, std::string_view recording);
// Saves the verdict on `record` if it is an account's finished game, from
// the replay that gave the record its figures.
void judgeGame(PlayerStore& players, const GameRecord& record, const std::optional<std::string>& recording,
               const std::optional<game::ReplayResult>& replay);

// Gives a verdict to at most `limit` finished games that have none yet;
// returns how many. A game's check costs about a millisecond per thousand
// keys: the server checks each game as it ends, and at start the games it
// has not checked yet.
std::size_t verifyFinishedGames(PlayerStore& players, GameStore& games, RecordingStore& recordings,
                                std::size_t limit);
// The same with the replays on the worker pool; `done` is called on the
// loop once the verdicts are saved.
void verifyFinishedGames(PlayerStore& players, GameStore& games, RecordingStore& recordings, std::size_t limit,
                         const Workers& workers, std::function<void()> done);
// The same for one game, if it is an account's finished game.
void verifyGame(PlayerStore& players, GameStore& games, RecordingStore& recordings, const std::string& id);

}  // namespace server
