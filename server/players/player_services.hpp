// The players' side of a running server, owned by main: the store, the
// accounts, the administrator's name, the blocked addresses and the daily
// game's key.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "server/players/accounts.hpp"
#include "server/players/session_sockets.hpp"
#include "server/storage/player_store.hpp"

namespace server {

struct PlayerServices {
    PlayerStore& store;
    Accounts accounts;
    std::string adminKey;          // the administrator's name key; empty: no administrator
    std::set<std::string> blocked;  // addresses, as the store lists them
    std::string dailyKey;          // the daily game's clock key (daily_game.hpp), from the data folder
    SessionSockets sockets{};      // the WebSockets of each login session
};

inline constexpr const char* kSessionCookie = "vimba_session";
// A browser's proof of an earlier login (Accounts::browserProof), sent only
// to the login.
inline constexpr const char* kProofCookie = "vimba_known";

// Every session token in a Cookie header (a browser may send the cookie
// twice, from two paths or domains): each well-formed value, in order.
std::vector<std::string> sessionTokensOf(std::string_view cookieHeader);
// The same for any cookie whose values are 64 hex digits.
std::vector<std::string> cookieTokensOf(std::string_view cookieHeader, std::string_view name);
// The Set-Cookie value of a browser's proof.
std::string proofCookie(const std::string& proof, std::int64_t maxAgeSeconds, bool secure);
// The Set-Cookie value for a session (an empty token ends it).
std::string sessionCookie(const std::string& token, std::int64_t maxAgeSeconds, bool secure);
bool isAdministrator(const PlayerServices& players, const Account& account);

}  // namespace server
