#include "server/play/lobby.hpp"

#include <cmath>

#include "server/play/live_game.hpp"
#include "server/players/player_games.hpp"

namespace server {

nlohmann::json gameJson(const GameRecord& r) {
    nlohmann::json out = {{"id", r.id},       {"state", stateName(r.state)}, {"name", r.name},
                          {"race", r.race},   {"profession", r.profession},  {"level", r.level},
                          {"turn", r.turn},   {"points", r.points},          {"keys", r.keys},
                          {"started", r.started},   {"language", r.language}};
    if (r.state == GameState::finished) {
        out["outcome"] = r.outcome;
        out["ended"] = r.ended;
    }
    return out;
}

nlohmann::json lobbyJson(ServerContext& ctx) {
    nlohmann::json live = nlohmann::json::array();
    for (const auto& [id, game] : ctx.live) {
        nlohmann::json entry = gameJson(game->lobbyRecord());
        entry["spectators"] = game->spectatorCount();
        entry["watchable"] = game->spectatorsAllowed();
        entry["idleSeconds"] = std::floor(game->idleSeconds());
        if (describeOwner(ctx, id, entry)) live.push_back(std::move(entry));
    }
    nlohmann::json resumable = nlohmann::json::array(), finished = nlohmann::json::array();
    for (const GameRecord& r : ctx.games.list(GameState::resumable, kListedGames))
        if (nlohmann::json entry = gameJson(r); !ctx.live.contains(r.id) && describeOwner(ctx, r.id, entry))
            resumable.push_back(std::move(entry));
    for (const GameRecord& r : ctx.games.list(GameState::finished, kListedGames))
        if (nlohmann::json entry = gameJson(r); r.outcome != "none" && describeOwner(ctx, r.id, entry))
            finished.push_back(std::move(entry));
    return {{"live", live}, {"resumable", resumable}, {"finished", finished}};
}

}  // namespace server
