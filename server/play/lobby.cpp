/*
 * Builds the lobby's lists from two sources: running games come from ctx.live, resumable and
 * finished ones from the game store. Every record becomes an entry through gameJson, and
 * describeOwner then completes the entry or drops it. Only live entries also carry spectators and
 * idle time.
 */
#include "server/play/lobby.hpp"

#include <cmath>

#include "server/play/live_game.hpp"

namespace server {

nlohmann::json gameJson(const GameRecord& r) {
    nlohmann::json out = {{"id", r.id},       {"state", statusName(r.status)}, {"name", r.figures.name},
                          {"race", r.figures.race},   {"profession", r.figures.profession},  {"level", r.figures.level},
                          {"turn", r.figures.turn},   {"points", r.figures.points},          {"keys", r.figures.keys},
                          {"started", r.started},
                          {"language", r.language}};
    if (r.status == GameStatus::finished) {
        out["outcome"] = r.figures.outcome;
        out["ended"] = r.ended;
    }
    return out;
}

nlohmann::json lobbyJson(PlayContext& ctx, const DescribeOwner& describeOwner) {
    nlohmann::json live = nlohmann::json::array();
    for (const auto& [id, game] : ctx.live) {
        nlohmann::json entry = gameJson(game->lobbyRecord());
        entry["spectators"] = game->spectatorCount();
        entry["watchable"] = game->spectatorsAllowed();
        // Whole seconds, rounded down: 59.9 is sent as 59.
        entry["idleSeconds"] = std::floor(game->idleSeconds());
        if (describeOwner(id, entry)) live.push_back(std::move(entry));
    }
    nlohmann::json resumable = nlohmann::json::array(), finished = nlohmann::json::array();
    // The store cuts its list at kListedGames before these filters run, so fewer entries may come
    // out. A game found in ctx.live is skipped, or it would be shown twice.
    for (const GameRecord& r : ctx.games.list(GameStatus::resumable, kListedGames))
        if (nlohmann::json entry = gameJson(r); !ctx.live.contains(r.id) && describeOwner(r.id, entry))
            resumable.push_back(std::move(entry));
    // addOrphanGames gives the outcome "none" to a recording it cannot replay.
    for (const GameRecord& r : ctx.games.list(GameStatus::finished, kListedGames))
        if (nlohmann::json entry = gameJson(r); r.figures.outcome != "none" && describeOwner(r.id, entry))
            finished.push_back(std::move(entry));
    return {{"live", live}, {"resumable", resumable}, {"finished", finished}};
}

}  // namespace server
