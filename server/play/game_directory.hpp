// The games a page can ask for: a new one, its own again (by its token), or
// someone's to watch; and the server's start and end with its games.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "server/play/live_game.hpp"
#include "server/server_context.hpp"

namespace server {

struct Refusal {
    std::string message;
};

struct NewGame {
    std::shared_ptr<LiveGame> game;
    std::string token;
};

// `clock` (HH:MM:SS.cc) fixes the start; empty: the server's setting or the time.
std::variant<NewGame, Refusal> openNewGame(ServerContext& ctx, const std::string& clock = {});
// The player's game: live, or resumable and started again with --resume.
std::variant<std::shared_ptr<LiveGame>, Refusal> openOwnGame(ServerContext& ctx, const std::string& id,
                                                             const std::string& token);
// The same for a player already known to own the game.
std::variant<std::shared_ptr<LiveGame>, Refusal> continueGame(ServerContext& ctx, const std::string& id);
std::shared_ptr<LiveGame> findLiveGame(ServerContext& ctx, const std::string& id);
// The player of `id` (already known to own it) ends the run for good: a live
// game's process is ended, a resumable one is finished at once.
std::optional<Refusal> endOwnRun(ServerContext& ctx, const std::string& id);
// The same for a game known by its token.
std::optional<Refusal> endRunByToken(ServerContext& ctx, const std::string& id, const std::string& token);

// At start: the games the last run left live are resumable, or finished if
// their recordings say so.
void recoverGames(ServerContext& ctx);
// A game process has ended.
void reapGames(ServerContext& ctx);

}  // namespace server
