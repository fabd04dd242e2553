/*
 * Turns a client's JSON text into one typed ClientMessage and builds the JSON text for both
 * directions, keeping no state between calls. parseClientMessage picks the message by its type
 * string, checks the fields it needs and returns Refused at the first failure, so malformed input
 * comes back as a value, not an exception. Ids and tokens are checked for form alone; whether such
 * a game exists is not decided here. parseToneLine reads plain text instead, into the two values
 * that tone takes.
 */
#include "server/wire/protocol.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace server::protocol {

namespace {

using nlohmann::json;

// Uppercase digits fail, so an id has one spelling.
bool hexOfLength(std::string_view text, std::size_t length) {
    return text.size() == length &&
           std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// Null means absent or not a string; callers can't tell which. The pointer reaches into message
// and lives no longer than it.
const std::string* stringField(const json& message, const char* name) {
    const auto it = message.find(name);
    return it != message.end() && it->is_string() ? it->get_ptr<const std::string*>() : nullptr;
}

}  // namespace

bool isGameId(std::string_view text) { return hexOfLength(text, 16); }
bool isToken(std::string_view text) { return hexOfLength(text, 32); }

ClientMessage parseClientMessage(std::string_view text, std::size_t maxBytes) {
    // Checked before parsing, so an oversized text costs no parse; exactly maxBytes still passes.
    if (text.size() > maxBytes) return Refused{"message too large"};
    // With false as the third argument a syntax error gives a discarded value instead of throwing.
    const json message = json::parse(text, nullptr, false);
    if (message.is_discarded() || !message.is_object()) return Refused{"not a JSON object"};
    const std::string* type = stringField(message, "type");
    if (!type) return Refused{"no message type"};
    if (*type == "play") {
        const std::string* board = stringField(message, "board");
        if (board && *board != "free" && *board != "daily") return Refused{"no such board"};
        const std::string* language = stringField(message, "language");
        if (language && *language != "fi" && *language != "en") return Refused{"no such language"};
        // A board that is missing or not a string, such as 7, becomes empty and so unranked; the
        // language falls back to "fi" the same way.
        return Play{board ? *board : std::string(), language ? *language : std::string("fi")};
    }
    if (*type == "keys") {
        const std::string* data = stringField(message, "data");
        if (!data) return Refused{"keys without data"};
        return Keys{*data};
    }
    if (*type == "resume" || *type == "watch" || *type == "continue") {
        const std::string* game = stringField(message, "game");
        if (!game || !isGameId(*game)) return Refused{"no such game"};
        if (*type == "watch") return Watch{*game};
        if (*type == "continue") return Continue{*game};
        const std::string* token = stringField(message, "token");
        if (!token || !isToken(*token)) return Refused{"not the player of this game"};
        return Resume{*game, *token};
    }
    if (*type == "end") {
        const std::string* game = stringField(message, "game");
        if (!game || !isGameId(*game)) return Refused{"no such game"};
        const std::string* token = stringField(message, "token");
        // Unlike resume, a missing token is accepted here and passed on empty; one that is present
        // must still have the right form.
        if (token && !isToken(*token)) return Refused{"not the player of this game"};
        return EndRun{*game, token ? *token : std::string()};
    }
    if (*type == "spectators") {
        const auto it = message.find("allowed");
        if (it == message.end() || !it->is_boolean()) return Refused{"spectators without allowed"};
        return SetSpectators{it->get<bool>()};
    }
    return Refused{"unknown message type"};
}

// Empty fields are left out, because parseClientMessage refuses "" as a board or a language.
std::string clientMessage(const Play& m) {
    json out = {{"type", "play"}};
    if (!m.board.empty()) out["board"] = m.board;
    if (!m.language.empty()) out["language"] = m.language;
    return out.dump();
}

std::string clientMessage(const Resume& m) {
    return json{{"type", "resume"}, {"game", m.game}, {"token", m.token}}.dump();
}

std::string clientMessage(const Continue& m) { return json{{"type", "continue"}, {"game", m.game}}.dump(); }

std::string clientMessage(const Watch& m) { return json{{"type", "watch"}, {"game", m.game}}.dump(); }

std::string clientMessage(const Keys& m) { return json{{"type", "keys"}, {"data", m.data}}.dump(); }

std::string clientMessage(const SetSpectators& m) {
    json out = {{"type", "spectators"}};
    out["allowed"] = m.allowed;
    return out.dump();
}

std::string clientMessage(const EndRun& m) {
    json out = {{"type", "end"}, {"game", m.game}};
    if (!m.token.empty()) out["token"] = m.token;
    return out.dump();
}

// A spectator's message never carries the token, even if the caller passes one.
std::string joined(const std::string& game, bool player, const std::string& token) {
    json out = {{"type", "joined"}, {"game", game}, {"role", player ? "player" : "spectator"}};
    if (player) out["token"] = token;
    return out.dump();
}

std::string tone(int frequency, double seconds) {
    return json{{"type", "tone"}, {"frequency", frequency}, {"seconds", seconds}}.dump();
}

// The outcome goes out only for a finished game, serverStopping only for a resumable one.
std::string ended(const std::string& game, bool finished, const std::string& outcome, bool serverStopping) {
    json out = {{"type", "ended"}, {"game", game}, {"state", finished ? "finished" : "resumable"}};
    if (finished) out["outcome"] = outcome;
    if (serverStopping && !finished) out["serverStopping"] = true;
    return out.dump();
}

// dump throws on invalid UTF-8, so message must be valid.
std::string error(std::string_view message) { return json{{"type", "error"}, {"message", message}}.dump(); }

// The outputs are written only on success: "tone 440 0.5\n" gives 440 and 0.5, while a refused
// line leaves both as they were.
bool parseToneLine(std::string_view line, int& frequency, double& seconds) {
    constexpr std::string_view kPrefix = "tone ";
    if (!line.starts_with(kPrefix)) return false;
    line.remove_prefix(kPrefix.size());
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    const std::size_t space = line.find(' ');
    if (space == std::string_view::npos) return false;
    const std::string_view f = line.substr(0, space), s = line.substr(space + 1);
    int hz = 0;
    double length = 0;
    if (std::from_chars(f.data(), f.data() + f.size(), hz).ec != std::errc{} ||
        std::from_chars(s.data(), s.data() + s.size(), length).ec != std::errc{})
        return false;
    // from_chars also accepts "nan", which would slip through both length comparisons, hence
    // isfinite.
    if (hz < 0 || hz > 40000 || !std::isfinite(length) || length < 0 || length > 60) return false;
    frequency = hz;
    seconds = length;
    return true;
}

}  // namespace server::protocol
