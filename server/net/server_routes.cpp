#include "server/net/server_routes.hpp"

#include "server/net/game_routes.hpp"
#include "server/players/player_games.hpp"
#include "server/players/player_routes.hpp"

namespace server {

RouteTable serverRoutes(PlayContext& play, PlayerServices& players, const StaticFiles& files) {
    RouteTable routes;
    addGameRoutes(routes, play, files,
                  {[&players](const std::string& game, nlohmann::json& entry) {
                       return describeOwner(players.store, game, entry);
                   },
                   [&players](const RouteRequest& r, const std::string& game) {
                       return recordingRefusal(players, r.http, game);
                   }});
    addPlayerRoutes(routes, play, players);
    return routes;
}

}  // namespace server
