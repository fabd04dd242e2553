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
// and /frames): its player's at once, everyone's once its day is over.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "server/net/http_routes.hpp"
#include "server/play/play_context.hpp"
#include "server/players/player_services.hpp"
#include "server/storage/player_store.hpp"

namespace server {

// The answer, when the request is one of the above but those answerLater
// takes.
std::optional<Response> respondForPlayers(PlayContext& play, PlayerServices& players, const Request& request);

// A registration or a login, whose password's hash runs on the worker pool,
// or the hall of fame, which has games not yet checked replayed there first:
// true when the request is one, and `answer` is then called on the loop,
// at once or once the pool is done.
bool answerLater(PlayContext& play, PlayerServices& players, const Request& request, const std::string& address,
                 const Answer& answer);

// The account of the request's session cookie.
struct RequestSession {
    Account account;
    std::string tokenHash;
};
// The account of the first valid session token among the request's
// cookies; nothing when none is valid.
std::optional<RequestSession> requestSession(PlayerServices& players, const Request& request);
std::optional<Account> requestAccount(PlayerServices& players, const Request& request);
// Every session token among the request's cookies, valid or not.
std::vector<std::string> requestTokens(const Request& request);

}  // namespace server
