// The terminal client's plain requests to the server: a JSON page, the
// login, and the end of a run, each under the answer wait (a few seconds at
// most, Esc and Ctrl-C leave it at once).
#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

#include "server/client/answer_wait.hpp"

namespace client {

struct Address {
    std::string host;
    std::string port;
    std::string hostPort() const { return host + ":" + port; }
};

// http://HOST[:PORT][/...]; nothing for anything else.
std::optional<Address> parseUrl(std::string_view url);

// GET `target` with the session cookie (may be empty); the answer's JSON,
// a discarded value when it is none. Throws boost::system::system_error.
nlohmann::json getJson(AnswerWait& wait, const Address& at, const std::string& target, const std::string& cookie);

// Logs in; the session cookie. Throws con::ProgramFailed with the server's
// reason when it refuses.
std::string logIn(AnswerWait& wait, const Address& at, const std::string& name, std::string password);

// Ends a run for good: with its token, or the logged-in player's own game
// (an empty token). The server's reason when it refuses; nothing when done.
std::optional<std::string> endRun(AnswerWait& wait, const Address& at, const std::string& cookie,
                                  const std::string& game, const std::string& token);

}  // namespace client
