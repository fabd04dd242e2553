// The players' side of a running server, owned by main: the store, the
// accounts, the administrator's name, the blocked addresses and the daily
// game's key.
#pragma once

#include <optional>
#include <set>
#include <string>

#include "server/players/accounts.hpp"
#include "server/storage/player_store.hpp"

namespace server {

struct PlayerServices {
    PlayerStore& store;
    Accounts accounts;
    std::string adminKey;          // the administrator's name key; empty: no administrator
    std::set<std::string> blocked;  // addresses, as the store lists them
    std::string dailyKey;          // the daily game's clock key (daily_game.hpp), from the data folder
};

inline constexpr const char* kSessionCookie = "vimba_session";

// The session token in a Cookie header; empty when there is none.
std::string sessionTokenOf(std::string_view cookieHeader);
// The Set-Cookie value for a session (an empty token ends it).
std::string sessionCookie(const std::string& token, std::int64_t maxAgeSeconds, bool secure);
bool isAdministrator(const PlayerServices& players, const Account& account);

}  // namespace server
