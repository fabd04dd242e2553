#include "server/players/player_routes.hpp"

#include <boost/asio/ip/address.hpp>
#include <boost/range/iterator_range.hpp>

#include <chrono>
#include <cstdio>
#include <ctime>

#include "server/players/daily_game.hpp"
#include "server/play/game_directory.hpp"
#include "server/players/hall_of_fame.hpp"
#include "server/play/lobby.hpp"
#include "server/players/player_games.hpp"
#include "server/players/player_names.hpp"
#include "server/players/player_services.hpp"
#include "server/storage/sqlite_game_store.hpp"
#include "server/wire/protocol.hpp"

namespace server {

namespace http = boost::beast::http;
using nlohmann::json;

namespace {

constexpr std::size_t kListedOwnGames = 200;
// Games are checked as they end; a request has a few left over checked on
// the worker pool before it is answered.
constexpr std::size_t kVerifiedPerRequest = 20;

std::int64_t now() { return static_cast<std::int64_t>(std::time(nullptr)); }

Response error(const Request& request, http::status status, const std::string& message) {
    return jsonReply(request, status, {{"error", message}});
}

// A query value's %XX and + decoded; empty when it is malformed. The value
// is only ever compared, as a bound parameter.
std::string decoded(std::string_view text) {
    const auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i] == '+' ? ' ' : text[i];
            continue;
        }
        if (i + 2 >= text.size() || hex(text[i + 1]) < 0 || hex(text[i + 2]) < 0) return {};
        out += static_cast<char>(hex(text[i + 1]) * 16 + hex(text[i + 2]));
        i += 2;
    }
    return out;
}

// The value of `name` in the query string, decoded.
std::string queryValue(std::string_view target, std::string_view name) {
    const std::size_t q = target.find('?');
    if (q == std::string_view::npos) return {};
    std::string_view rest = target.substr(q + 1);
    while (!rest.empty()) {
        const std::size_t amp = rest.find('&');
        const std::string_view pair = rest.substr(0, amp);
        rest = amp == std::string_view::npos ? std::string_view() : rest.substr(amp + 1);
        if (pair.size() > name.size() && pair.starts_with(name) && pair[name.size()] == '=') {
            return decoded(pair.substr(name.size() + 1));
        }
    }
    return {};
}

std::optional<std::int64_t> parseDay(const std::string& text) {
    int y = 0;
    unsigned m = 0, d = 0;
    if (text.size() != 10 || std::sscanf(text.c_str(), "%4d-%2u-%2u", &y, &m, &d) != 3) return std::nullopt;
    const std::chrono::year_month_day ymd{std::chrono::year{y}, std::chrono::month{m}, std::chrono::day{d}};
    if (!ymd.ok()) return std::nullopt;
    return std::chrono::sys_days{ymd}.time_since_epoch().count();
}

bool overTls(const Request& request) {
    const auto proto = request.find("X-Forwarded-Proto");
    return proto != request.end() && proto->value() == "https";
}

Response signedIn(PlayerServices& players, const Request& request, const SignedIn& in, http::status status) {
    Response r = jsonReply(request, status, {{"name", in.account.name}});
    r.set(http::field::set_cookie,
          sessionCookie(in.token, players.accounts.sessionSeconds(), overTls(request)));
    return r;
}

Response refused(const Request& request, const AccountRefusal& refusal) {
    switch (refusal.why) {
        case AccountRefusal::Why::badInput: return error(request, http::status::bad_request, refusal.message);
        case AccountRefusal::Why::nameTaken: return error(request, http::status::conflict, refusal.message);
        case AccountRefusal::Why::wrongPassword: return error(request, http::status::unauthorized, refusal.message);
        case AccountRefusal::Why::noHash: return error(request, http::status::service_unavailable, refusal.message);
        case AccountRefusal::Why::cannotStore: return error(request, http::status::service_unavailable, kCannotStore);
        case AccountRefusal::Why::tooManyAttempts: {
            Response r = error(request, http::status::too_many_requests, refusal.message);
            r.set(http::field::retry_after, "60");
            return r;
        }
    }
    return error(request, http::status::bad_request, refusal.message);
}

std::string stringField(const json& body, const char* name) {
    const auto it = body.find(name);
    return it != body.end() && it->is_string() ? it->get<std::string>() : std::string();
}

Response myGames(PlayContext& play, PlayerServices& players, const Request& request, const Account& account) {
    json resumable = json::array(), others = json::array();
    for (const std::string& id : players.store.gamesOf(account.id, kListedOwnGames)) {
        const auto live = findLiveGame(play, id);
        const std::optional<GameRecord> record = live ? live->record() : play.games.find(id);
        if (!record) continue;
        json entry = gameJson(*record);
        if (live) entry["state"] = "live";
        const std::optional<GameOwner> owner = players.store.owner(id);
        entry["board"] = owner ? owner->board : kFreeBoard;
        if (owner && owner->board == kDailyBoard) entry["day"] = dayText(owner->day);
        (record->status == GameStatus::resumable && !live ? resumable : others).push_back(std::move(entry));
    }
    for (json& e : others) resumable.push_back(std::move(e));
    return jsonReply(request, http::status::ok, {{"games", resumable}});
}

Response hall(PlayerServices& players, const Request& request) {
    HallQuery query;
    const std::string target(request.target());
    const std::string board = queryValue(target, "board");
    if (!board.empty()) query.board = board;
    if (query.board != kFreeBoard && query.board != kDailyBoard)
        return error(request, http::status::bad_request, "no such board");
    query.race = queryValue(target, "race");
    query.profession = queryValue(target, "profession");
    if (const std::string day = queryValue(target, "day"); !day.empty()) {
        query.day = parseDay(day);
        if (!query.day) return error(request, http::status::bad_request, "a day is YYYY-MM-DD");
    }
    // Today's daily board shows no game before the day is over: their
    // recordings are not public yet, but the places are.
    json entries = json::array();
    int place = 0;
    for (const HallEntry& e : players.store.ranking(query)) {
        entries.push_back({{"place", ++place},      {"game", e.game},
                           {"player", e.player},    {"outcome", e.verdict.figures.outcome},
                           {"race", e.verdict.figures.race}, {"profession", e.verdict.figures.profession},
                           {"level", e.verdict.figures.level}, {"points", e.verdict.figures.points},
                           {"turns", e.verdict.figures.turn}, {"ended", e.ended},
                           {"seeded", query.board == kFreeBoard}});
        if (query.board == kDailyBoard) entries.back()["day"] = dayText(e.day);
    }
    return jsonReply(request, http::status::ok, {{"board", query.board}, {"entries", entries}});
}

Response administer(PlayContext& play, PlayerServices& players, const Request& request, std::string_view action,
                    const json& body) {
    if (action == "end") {
        const std::string id = stringField(body, "game");
        if (!protocol::isGameId(id) || !endLiveGame(play, id))
            return error(request, http::status::not_found, "no such live game");
        return jsonReply(request, http::status::ok, {{"ended", id}});
    }
    if (action == "hide") {
        const auto account = players.store.accountByKey(nameKey(stringField(body, "name")));
        const auto hidden = body.find("hidden");
        if (!account || hidden == body.end() || !hidden->is_boolean())
            return error(request, http::status::bad_request, "hide needs a player's name and hidden");
        players.store.setHidden(account->id, hidden->get<bool>());
        json out = {{"name", account->name}};
        out["hidden"] = hidden->get<bool>();
        return jsonReply(request, http::status::ok, out);
    }
    if (action == "block") {
        boost::system::error_code ec;
        const auto address = boost::asio::ip::make_address(stringField(body, "address"), ec);
        const auto blocked = body.find("blocked");
        if (ec || blocked == body.end() || !blocked->is_boolean())
            return error(request, http::status::bad_request, "block needs an address and blocked");
        players.store.blockAddress(address.to_string(), blocked->get<bool>());
        const auto list = players.store.blockedAddresses();
        players.blocked = {list.begin(), list.end()};
        json out = {{"address", address.to_string()}};
        out["blocked"] = blocked->get<bool>();
        return jsonReply(request, http::status::ok, out);
    }
    return error(request, http::status::not_found, "no such page");
}

}  // namespace

std::vector<std::string> requestTokens(const Request& request) {
    std::vector<std::string> tokens;
    for (const auto& field : boost::make_iterator_range(request.equal_range(http::field::cookie)))
        for (std::string& token : sessionTokensOf(field.value())) tokens.push_back(std::move(token));
    return tokens;
}

std::optional<RequestSession> requestSession(PlayerServices& players, const Request& request) {
    // The valid one counts, wherever it stands among stale ones.
    for (const std::string& token : requestTokens(request))
        if (auto account = players.accounts.sessionAccount(token, now()))
            return RequestSession{std::move(*account), sessionTokenHash(token)};
    return std::nullopt;
}

std::optional<Account> requestAccount(PlayerServices& players, const Request& request) {
    std::optional<RequestSession> session = requestSession(players, request);
    if (!session) return std::nullopt;
    return std::move(session->account);
}

bool answerLater(PlayContext& play, PlayerServices& players, const Request& request, const std::string& address,
                 const Answer& answer) {
    const std::string_view target = request.target();
    const std::string_view path = target.substr(0, target.find('?'));
    const Workers workers{play.pool, play.io.get_executor()};
    const bool get = request.method() == http::verb::get || request.method() == http::verb::head;
    if (get && path == "/api/hall") {
        verifyFinishedGames(players.store, play.games, play.recordings, kVerifiedPerRequest, workers,
                            [&play, &players, request, answer] {
                                try {
                                    answer(hall(players, request));
                                } catch (const StorageError& e) {
                                    storageFailed(play.storage, e.what());
                                    answer(error(request, http::status::service_unavailable, kCannotStore));
                                }
                            });
        return true;
    }
    if (request.method() != http::verb::post) return false;
    const bool registering = path == "/api/register";
    if (!registering && path != "/api/login") return false;
    if (!originAllowed(request, play.settings.origins)) {
        answer(error(request, http::status::forbidden, "this page's origin may not do that here"));
        return true;
    }
    const json body = json::parse(request.body(), nullptr, false);
    if (!body.is_object()) {
        answer(error(request, http::status::bad_request, "the body is a JSON object"));
        return true;
    }
    const std::string name = stringField(body, "name"), password = stringField(body, "password");
    auto done = [&play, &players, request, answer, registering](Accounts::Result result) {
        if (const auto* refusal = std::get_if<AccountRefusal>(&result)) {
            if (refusal->why == AccountRefusal::Why::cannotStore) {
                storageFailed(play.storage, refusal->message);
                return answer(error(request, http::status::service_unavailable, kCannotStore));
            }
            return answer(refused(request, *refusal));
        }
        answer(signedIn(players, request, std::get<SignedIn>(result),
                        registering ? http::status::created : http::status::ok));
    };
    if (registering)
        players.accounts.registerAccount(name, password, address, now(), workers, std::move(done));
    else
        players.accounts.login(name, password, address, now(), workers, std::move(done));
    return true;
}

std::optional<Response> respondForPlayers(PlayContext& play, PlayerServices& players, const Request& request) {
    std::string path(request.target());
    if (const auto q = path.find('?'); q != std::string::npos) path.resize(q);

    constexpr std::string_view kGames = "/api/games/";
    if (path.starts_with(kGames) && (path.ends_with("/recording") || path.ends_with("/frames"))) {
        const std::string id = path.substr(kGames.size(), 16);
        if (protocol::isGameId(id) && !recordingVisible(players.store, id, requestAccount(players, request), now()))
            return error(request, http::status::forbidden, "a daily game's recording is public once its day is over");
        return std::nullopt;
    }
    if (!path.starts_with("/api/register") && !path.starts_with("/api/login") && !path.starts_with("/api/logout") &&
        !path.starts_with("/api/me") && !path.starts_with("/api/hall") && !path.starts_with("/api/daily") &&
        !path.starts_with("/api/admin/"))
        return std::nullopt;

    const bool post = request.method() == http::verb::post;
    const bool get = request.method() == http::verb::get || request.method() == http::verb::head;
    const std::optional<Account> account = requestAccount(players, request);

    if (get && path == "/api/daily") {
        const std::int64_t day = dayNumber(static_cast<std::time_t>(now()));
        json out = {{"day", dayText(day)}};
        if (account) out["played"] = players.store.dailyGame(account->id, day).has_value();
        return jsonReply(request, http::status::ok, out);
    }
    if (get && (path == "/api/me" || path == "/api/me/games")) {
        if (!account) return error(request, http::status::unauthorized, "not logged in");
        if (path == "/api/me/games") return myGames(play, players, request, *account);
        json me = {{"name", account->name}};
        me["administrator"] = isAdministrator(players, *account);
        me["spectators"] = account->spectators;
        return jsonReply(request, http::status::ok, me);
    }
    if (!post) {
        Response r = error(request, http::status::method_not_allowed, "use POST");
        r.set(http::field::allow, path == "/api/me" || path == "/api/me/games" ? "GET, HEAD" : "POST");
        return r;
    }
    // The session cookie is SameSite=Strict already; a POST that names
    // another origin is refused all the same.
    if (!originAllowed(request, play.settings.origins))
        return error(request, http::status::forbidden, "this page's origin may not do that here");
    const json body = json::parse(request.body(), nullptr, false);
    if (!body.is_object() && path != "/api/logout")
        return error(request, http::status::bad_request, "the body is a JSON object");

    if (path == "/api/logout") {
        // Every session the request names ends, with the pages open under it.
        for (const std::string& token : requestTokens(request)) {
            players.accounts.logout(token);
            players.sockets.end(sessionTokenHash(token));
        }
        Response r = jsonReply(request, http::status::ok, {{"loggedOut", true}});
        r.set(http::field::set_cookie, sessionCookie({}, 0, overTls(request)));
        return r;
    }
    if (path == "/api/me/spectators") {
        const auto allowed = body.find("allowed");
        if (!account) return error(request, http::status::unauthorized, "not logged in");
        if (allowed == body.end() || !allowed->is_boolean())
            return error(request, http::status::bad_request, "spectators needs allowed");
        players.store.setSpectators(account->id, allowed->get<bool>());
        // The player's live games follow at once.
        for (const std::string& id : liveGameIds(play))
            if (const auto owner = players.store.owner(id); owner && owner->account == account->id)
                allowSpectators(play, id, allowed->get<bool>());
        json out = json::object();
        out["spectators"] = allowed->get<bool>();
        return jsonReply(request, http::status::ok, out);
    }
    if (!account || !isAdministrator(players, *account))
        return error(request, http::status::forbidden, "only the administrator may do that");
    return administer(play, players, request, std::string_view(path).substr(std::string_view("/api/admin/").size()), body);
}

}  // namespace server
