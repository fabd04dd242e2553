/*
 * Builds the Set-Cookie values of a login, reads tokens back out of Cookie headers and tells
 * whether an account is the administrator's.
 */
#include "server/players/player_services.hpp"

#include "server/players/player_names.hpp"

namespace server {

std::vector<std::string> sessionTokensOf(std::string_view header) { return cookieTokensOf(header, kSessionCookie); }

std::string proofCookie(const std::string& proof, std::int64_t maxAgeSeconds, bool secure) {
    std::string cookie = std::string(kProofCookie) + "=" + proof + "; Path=/api/login; Max-Age=" +
                         std::to_string(maxAgeSeconds) + "; HttpOnly; SameSite=Strict";
    if (secure) cookie += "; Secure";
    return cookie;
}

std::vector<std::string> cookieTokensOf(std::string_view header, std::string_view name) {
    std::vector<std::string> tokens;
    while (!header.empty()) {
        const std::size_t end = header.find(';');
        std::string_view pair = header.substr(0, end);
        // The last pair has no ';' after it, so the header becomes empty and the loop ends.
        header = end == std::string_view::npos ? std::string_view() : header.substr(end + 1);
        while (!pair.empty() && pair.front() == ' ') pair.remove_prefix(1);
        // The length test keeps pair[name.size()] in range, and the '=' turns away a longer cookie
        // name that only begins with this one.
        if (pair.size() > name.size() && pair.starts_with(name) && pair[name.size()] == '=') {
            const std::string_view value = pair.substr(name.size() + 1);
            const bool hex = value.size() == 64 && value.find_first_not_of("0123456789abcdef") == std::string_view::npos;
            if (hex) tokens.emplace_back(value);
        }
    }
    return tokens;
}

// An empty token forces Max-Age to 0, whatever lifetime was passed.
std::string sessionCookie(const std::string& token, std::int64_t maxAgeSeconds, bool secure) {
    std::string cookie = std::string(kSessionCookie) + "=" + token + "; Path=/; Max-Age=" +
                         std::to_string(token.empty() ? 0 : maxAgeSeconds) + "; HttpOnly; SameSite=Strict";
    if (secure) cookie += "; Secure";
    return cookie;
}

// adminKey must already be a name key, in lowercase, or no account matches it. An empty one makes
// nobody administrator.
bool isAdministrator(const PlayerServices& players, const Account& account) {
    return !players.adminKey.empty() && nameKey(account.name) == players.adminKey;
}

}  // namespace server
