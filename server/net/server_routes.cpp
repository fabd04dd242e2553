/*
 * Builds the server's one route table: the game side and the players' side each add their own
 * paths, and /healthz is added here. The game routes reach the players' side through two
 * callbacks, one that describes a game's owner and one that may refuse its recording. Handlers
 * hold references into the context, so it must outlive the table.
 */
#include "server/net/server_routes.hpp"

#include "server/net/game_routes.hpp"
#include "server/players/player_games.hpp"
#include "server/players/player_routes.hpp"
#include "server/storage/storage_health.hpp"

namespace server {

namespace {

// 503 while the disk takes no writes, so that a watchdog sees it.
Response health(NetContext& ctx, const Request& request) {
    StorageHealth& storage = ctx.play.storage;
    // The disk is tried only while writes are marked as failing; the first success clears the
    // mark, so this same request already answers 200.
    if (!storage.writable && diskTakesWrites(ctx.play.settings.data)) {
        storage.writable = true;
        storage.problem.clear();
    }
    nlohmann::json out = {{"storageWritable", storage.writable},
                          {"games", ctx.play.live.size()},
                          {"connections", ctx.connections.total()},
                          {"orphanRecordings", storage.orphans}};
    if (!storage.writable) out["storageProblem"] = storage.problem;
    return jsonReply(request, storage.writable ? boost::beast::http::status::ok
                                               : boost::beast::http::status::service_unavailable,
                     out);
}

}  // namespace

RouteTable serverRoutes(NetContext& ctx, const StaticFiles& files) {
    RouteTable routes;
    PlayerServices& players = ctx.players;
    addGameRoutes(routes, ctx.play, files,
                  {[&players](const std::string& game, nlohmann::json& entry) {
                       return describeOwner(players.store, game, entry);
                   },
                   [&players](const RouteRequest& r, const std::string& game) {
                       return recordingRefusal(players, r.http, game);
                   }});
    addPlayerRoutes(routes, ctx.play, players);
    routes.add(boost::beast::http::verb::get, "/healthz", [&ctx](const RouteRequest& r) { return health(ctx, r.http); });
    return routes;
}

}  // namespace server
