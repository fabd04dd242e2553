// The one route table of a running server: the game's paths and the
// players', the players' side answering for who plays a game and who may
// have its recording.
#pragma once

#include "server/http/route_table.hpp"
#include "server/net/static_files.hpp"
#include "server/play/play_context.hpp"
#include "server/players/player_services.hpp"

namespace server {

RouteTable serverRoutes(PlayContext& play, PlayerServices& players, const StaticFiles& files);

}  // namespace server
