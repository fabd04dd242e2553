// The JSON of /api/games: the live games (with their spectators and idle
// time), the resumable and the finished ones, with figures the server took
// from the recordings.
#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <string>

#include "server/play/play_context.hpp"

namespace server {

// How many finished and resumable games the list shows, newest first.
inline constexpr std::size_t kListedGames = 100;

nlohmann::json gameJson(const GameRecord& record);
// Adds who plays a game to its lobby entry; false leaves the game out of
// the list (its player is hidden).
using DescribeOwner = std::function<bool(const std::string& game, nlohmann::json& entry)>;

nlohmann::json lobbyJson(PlayContext& ctx, const DescribeOwner& describeOwner);

}  // namespace server
