// The one route table of a running server: the game's paths, the players'
// and the server's health, the players' side answering for who plays a game
// and who may have its recording.
#pragma once

#include "server/http/route_table.hpp"
#include "server/net/net_context.hpp"
#include "server/net/static_files.hpp"

namespace server {

//   GET /healthz   {"storageWritable":B,"games":N,"connections":N,"orphanRecordings":[...]}
RouteTable serverRoutes(NetContext& ctx, const StaticFiles& files);

}  // namespace server
