// The players' HTTP answers (JSON in, JSON out; POST bodies are JSON
// objects, and a POST from a page of another origin is refused):
//
//   POST /api/register   {"name":N,"password":P}   an account, and its session cookie
//   POST /api/login      {"name":N,"password":P}   a session cookie
//   POST /api/logout                               the session ended, the cookie cleared
//   GET  /api/me                                   {"name":N,"administrator":B,"spectators":B} or 401
//   GET  /api/me/games                             the player's games, resumable ones first
//   POST /api/me/spectators {"allowed":B}          whether others may watch the player's games
//   GET  /api/hall?board=free|daily[&race=R][&profession=P][&day=YYYY-MM-DD]
//                                                  the ranked games, best first
//   GET  /api/daily                                {"day":D,"played":B}: today's daily game
//   POST /api/admin/end    {"game":ID}             the administrator ends a live game
//   POST /api/admin/hide   {"name":N,"hidden":B}   hides a player from the lobby and the boards
//   POST /api/admin/block  {"address":A,"blocked":B}  refuses an address's connections
//
// Also the rule for a daily game's recording (GET /api/games/ID/recording
// and /frames, the game's routes): its player's at once, everyone's once
// its day is over.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "server/http/route_table.hpp"
#include "server/play/play_context.hpp"
#include "server/players/player_services.hpp"
#include "server/storage/player_store.hpp"

namespace server {

void addPlayerRoutes(RouteTable& routes, PlayContext& play, PlayerServices& players);

// The refusal of a game's recording to this request, or nothing when it may
// have it.
std::optional<Response> recordingRefusal(PlayerServices& players, const Request& request, const std::string& game);

struct RequestSession {
    Account account;
    std::string tokenHash;
};
// The account of the first valid session token among the request's
// cookies; nothing when none is valid.
std::optional<RequestSession> requestSession(PlayerServices& players, const Request& request);
// The account of that session.
std::optional<Account> requestAccount(PlayerServices& players, const Request& request);
// Every session token among the request's cookies, valid or not.
std::vector<std::string> requestTokens(const Request& request);
// The browser's proofs of earlier logins among the request's cookies.
std::vector<std::string> requestProofs(const Request& request);

}  // namespace server
