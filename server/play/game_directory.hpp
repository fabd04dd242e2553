// The games a page can ask for: a new one, its own again (by its token), or
// someone's to watch; and the server's start and end with its games.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "server/play/live_game.hpp"
#include "server/play/play_context.hpp"

namespace server {

struct Refusal {
    std::string message;
    bool retry = false;  // another server holds the game a moment longer: the page comes again
};

struct NewGame {
    std::shared_ptr<LiveGame> game;
    std::string token;
};

// `clock` (HH:MM:SS.cc) fixes the start; empty: the server's setting or the time.
// A game whose process would start is refused when the server, `starter`'s
// address or its account has all the live games it may have. `language` is
// the game's: "fi" or "en".
std::variant<NewGame, Refusal> openNewGame(PlayContext& ctx, const std::string& clock = {},
                                           const Starter& starter = {}, const std::string& language = "fi");
// The player's game: live, or resumable and started again with --resume.
std::variant<std::shared_ptr<LiveGame>, Refusal> openOwnGame(PlayContext& ctx, const std::string& id,
                                                             const std::string& token, const Starter& starter = {});
// The same for a player already known to own the game.
std::variant<std::shared_ptr<LiveGame>, Refusal> continueGame(PlayContext& ctx, const std::string& id,
                                                              const Starter& starter = {});
std::shared_ptr<LiveGame> findLiveGame(PlayContext& ctx, const std::string& id);

// What the other sides may do with live games, by id.
std::vector<std::string> liveGameIds(const PlayContext& ctx);
// Ends a live game's process; the game stays resumable. False: no such live game.
bool endLiveGame(PlayContext& ctx, const std::string& id);
// Turns a live game's spectators away, or lets them in again.
void allowSpectators(PlayContext& ctx, const std::string& id, bool allowed);
// The player of `id` (already known to own it) ends the run for good: a live
// game's process is ended, a resumable one is finished at once.
std::optional<Refusal> endOwnRun(PlayContext& ctx, const std::string& id);
// The same for a game known by its token.
std::optional<Refusal> endRunByToken(PlayContext& ctx, const std::string& id, const std::string& token);

// At start: the games the last run left live are resumable, or finished if
// their recordings say so.
void recoverGames(PlayContext& ctx);
// Game processes have ended: each is reaped and its game told, or, ended
// before its game knew its process id, kept for it (unclaimedExits).
void reapGames(PlayContext& ctx);

}  // namespace server
