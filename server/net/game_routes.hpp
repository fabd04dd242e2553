// The game server's own HTTP paths, registered into the route table:
//
//   GET /                           the page (lobby, game, replay) and its files
//   GET /api/games                  {"live":[...],"resumable":[...],"finished":[...]}
//   GET /api/games/ID               one game
//   GET /api/games/ID/recording     its recording (text/plain), for vimba --replay
//   GET /api/games/ID/frames?from=F&count=N
//                                   its screens F to F+N-1 as terminal bytes, for the page's
//                                   replay: {"keyframeEvery","from","total","steps"}, N at most
//                                   kFramesPerPage (from 0, that many, when not given)
//   GET /ws                         the WebSocket (protocol.hpp), taken before the table
//   (/healthz: server_routes.hpp)
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "server/http/route_table.hpp"
#include "server/net/static_files.hpp"
#include "server/play/lobby.hpp"
#include "server/play/play_context.hpp"

namespace server {

inline constexpr const char* kWebSocketPath = "/ws";

// What the game's routes ask of the other sides: who plays a game (for the
// lobby), and whether a request may have a game's recording (a refusal, or
// nothing when it may).
struct GameRouteHooks {
    DescribeOwner describeOwner;
    std::function<std::optional<Response>(const RouteRequest& request, const std::string& game)> recordingRefusal;
};

void addGameRoutes(RouteTable& routes, PlayContext& play, const StaticFiles& files, GameRouteHooks hooks);

}  // namespace server
