// The games a page can ask for: a new one, its own again (by its token), or
// someone's to watch; and the server's start and end with its games.
#pragma once

#include <memory>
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

// At start: the games the last run left live are resumable, or finished if
// their recordings say so.
void recoverGames(ServerContext& ctx);
// A game process has ended.
void reapGames(ServerContext& ctx);

}  // namespace server
