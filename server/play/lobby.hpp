// The JSON of /api/games: the live games (with their spectators and idle
// time), the resumable and the finished ones, with figures the server took
// from the recordings.
#pragma once

#include <nlohmann/json.hpp>

#include "server/server_context.hpp"

namespace server {

// How many finished and resumable games the list shows, newest first.
inline constexpr std::size_t kListedGames = 100;

nlohmann::json gameJson(const GameRecord& record);
nlohmann::json lobbyJson(ServerContext& ctx);

}  // namespace server
