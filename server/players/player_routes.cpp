/*
 * Answers the players' HTTP requests: accounts and sessions, a player's own games, the ranked
 * boards, offline runs and the administrator's actions. addPlayerRoutes binds each path to a
 * lambda that holds the PlayContext or the PlayerServices by reference, so both must outlive the
 * route table. Every POST but the logout passes through postLater, which checks origin, body and
 * caller before the handler runs; the logout makes its own origin check. Work that needs the
 * worker pool is answered later through a callback, which therefore keeps its own copy of the
 * request.
 */
#include "server/players/player_routes.hpp"

#include <boost/asio/ip/address.hpp>
#include <boost/range/iterator_range.hpp>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>

#include "server/players/daily_game.hpp"
#include "server/players/hall_names.hpp"
#include "server/play/game_directory.hpp"
#include "server/players/hall_of_fame.hpp"
#include "server/players/offline_runs.hpp"
#include "server/play/lobby.hpp"
#include "server/players/player_games.hpp"
#include "server/players/player_names.hpp"
#include "server/players/player_services.hpp"
#include "server/storage/storage_error.hpp"
#include "server/wire/protocol.hpp"

namespace server {

namespace http = boost::beast::http;
using nlohmann::json;

namespace {

// Given to the store as the limit for one /api/me/games answer, which also bounds the lookups made
// there for each game.
constexpr std::size_t kListedOwnGames = 200;
// Games are checked as they end; a request has a few left over checked on
// the worker pool before it is answered.
constexpr std::size_t kVerifiedPerRequest = 20;

// Whole seconds since the epoch, the one clock used here for sessions, days and recordings.
std::int64_t now() { return static_cast<std::int64_t>(std::time(nullptr)); }

Response error(const Request& request, http::status status, const std::string& message) {
    return errorReply(request, status, message);
}

// A date as its number of days since 1970-01-01: "1970-01-02" gives 1 and "2024-01-01" gives
// 19723. A text that is not ten characters long, or lacks one of the three numbers, gives nothing.
std::optional<std::int64_t> parseDay(const std::string& text) {
    int y = 0;
    unsigned m = 0, d = 0;
    if (text.size() != 10 || std::sscanf(text.c_str(), "%4d-%2u-%2u", &y, &m, &d) != 3) return std::nullopt;
    const std::chrono::year_month_day ymd{std::chrono::year{y}, std::chrono::month{m}, std::chrono::day{d}};
    // sscanf takes any numbers for month and day. ok() turns away dates the calendar does not
    // have, such as 2023-02-30, before sys_days counts them.
    if (!ymd.ok()) return std::nullopt;
    return std::chrono::sys_days{ymd}.time_since_epoch().count();
}

// The X-Forwarded-Proto header, as a proxy in front would set it, is the one sign of TLS read
// here. Without it the cookies go out without Secure, which a browser would not keep from a plain
// HTTP answer.
bool overTls(const Request& request) {
    const auto proto = request.find("X-Forwarded-Proto");
    return proto != request.end() && proto->value() == "https";
}

// The answer to a register or login that succeeded. The session and the browser's proof travel in
// two cookies, each with its own lifetime from the accounts.
Response signedIn(PlayerServices& players, const Request& request, const SignedIn& in, http::status status) {
    Response r = jsonReply(request, status, {{"name", in.account.name}});
    r.set(http::field::set_cookie,
          sessionCookie(in.token, players.accounts.sessionSeconds(), overTls(request)));
    // insert adds a second Set-Cookie line; another set would replace the session cookie set just
    // above.
    r.insert(http::field::set_cookie, proofCookie(in.proof, players.accounts.proofSeconds(), overTls(request)));
    return r;
}

// Turns the reason of a refusal into its HTTP status. Only cannotStore drops the refusal's own
// message for the fixed kCannotStore text; the register and login routes hand that message to
// storageFailed instead.
Response refused(const Request& request, const AccountRefusal& refusal) {
    switch (refusal.why) {
        case AccountRefusal::Why::badInput: return error(request, http::status::bad_request, refusal.message);
        case AccountRefusal::Why::nameTaken: return error(request, http::status::conflict, refusal.message);
        case AccountRefusal::Why::wrongPassword: return error(request, http::status::unauthorized, refusal.message);
        case AccountRefusal::Why::noHash: return error(request, http::status::service_unavailable, refusal.message);
        case AccountRefusal::Why::cannotStore: return error(request, http::status::service_unavailable, kCannotStore);
        case AccountRefusal::Why::tooManyAttempts: {
            Response r = error(request, http::status::too_many_requests, refusal.message);
            // Retry-After counts seconds, so the client is asked to wait a minute.
            r.set(http::field::retry_after, "60");
            return r;
        }
    }
    // Each case above returns, so only a value the switch does not name gets here.
    return error(request, http::status::bad_request, refusal.message);
}

// A missing field and one of another type both give the empty string, so a number or a null in the
// body raises no type error. Callers cannot tell these cases from a field sent empty.
std::string stringField(const json& body, const char* name) {
    const auto it = body.find(name);
    return it != body.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Fills two lists in the order the store gives and joins them at the end, the resumable games
// first. A live game goes with the others even when its record says resumable, because it is
// already running.
Response myGames(PlayContext& play, PlayerServices& players, const Request& request, const Account& account) {
    json resumable = json::array(), others = json::array();
    for (const std::string& id : players.store.gamesOf(account.id, kListedOwnGames)) {
        const auto live = findLiveGame(play, id);
        // A live game's stored record has no figures yet; the lobby's has.
        const std::optional<GameRecord> record = live ? live->lobbyRecord() : play.games.find(id);
        // An id with neither a live game nor a stored record is left out of the list.
        if (!record) continue;
        json entry = gameJson(*record);
        if (live) entry["state"] = "live";
        const std::optional<GameOwner> owner = players.store.owner(id);
        // A game without an owner record is listed as one of the free board.
        entry["board"] = owner ? owner->board : kFreeBoard;
        if (owner && owner->board == kDailyBoard) entry["day"] = dayText(owner->day);
        (record->status == GameStatus::resumable && !live ? resumable : others).push_back(std::move(entry));
    }
    for (json& e : others) resumable.push_back(std::move(e));
    return jsonReply(request, http::status::ok, {{"games", resumable}});
}

// Builds the query from the URL's parameters and lists the store's ranking in the order it comes.
// A board other than the three, or a day that cannot be read, gets a 400. Without a board the
// default of HallQuery stands. A StorageError thrown here is caught by the route.
Response hall(PlayerServices& players, const Request& request, std::string_view queryText) {
    HallQuery query;
    const std::string board = queryValue(queryText, "board");
    if (!board.empty()) query.board = board;
    if (query.board != kFreeBoard && query.board != kDailyBoard && query.board != kOfflineBoard)
        return error(request, http::status::bad_request, "no such board");
    // Either language, any case: the kept names.
    query.race = keptRaceName(queryValue(queryText, "race"));
    query.profession = keptProfessionName(queryValue(queryText, "profession"));
    if (const std::string day = queryValue(queryText, "day"); !day.empty()) {
        // An absent day leaves query.day unset, while a day that was sent must be read, so a
        // mistyped one is refused instead of widening the query to every day.
        query.day = parseDay(day);
        if (!query.day) return error(request, http::status::bad_request, "a day is YYYY-MM-DD");
    }
    // Today's daily board shows no game before the day is over: their
    // recordings are not public yet, but the places are.
    json entries = json::array();
    // Places are counted within this answer, not read from the entries: when the query asks for
    // one race, the first game of that race has place 1.
    int place = 0;
    for (const HallEntry& e : players.store.ranking(query)) {
        // Visibility is asked for no account, so "public" says whether everyone may have the
        // recording, even when the caller is the game's own player.
        entries.push_back({{"place", ++place},      {"game", e.game},
                           {"player", e.player},    {"outcome", e.verdict.figures.outcome},
                           {"race", e.verdict.figures.race}, {"profession", e.verdict.figures.profession},
                           {"level", e.verdict.figures.level}, {"points", e.verdict.figures.points},
                           {"turns", e.verdict.figures.turn}, {"ended", e.ended},
                           {"seeded", query.board != kDailyBoard},
                           {"offline", query.board == kOfflineBoard},
                           {"public", recordingVisible(players.store, e.game, std::nullopt, now())}});
        if (query.board == kDailyBoard) entries.back()["day"] = dayText(e.day);
    }
    return jsonReply(request, http::status::ok, {{"board", query.board}, {"entries", entries}});
}

// A malformed id and one that no live game has get the same 404. isGameId is asked first, so
// endLiveGame meets only well-formed ids.
Response endGame(PlayContext& play, const Request& request, const json& body) {
    const std::string id = stringField(body, "game");
    if (!protocol::isGameId(id) || !endLiveGame(play, id))
        return error(request, http::status::not_found, "no such live game");
    return jsonReply(request, http::status::ok, {{"ended", id}});
}

// The account is found by its name key, so the name may be sent in any case, and the reply carries
// it as the account keeps it. An unknown player and a bad "hidden" share one 400; the text "true"
// is not a boolean and is refused too.
Response hidePlayer(PlayerServices& players, const Request& request, const json& body) {
    const auto account = players.store.accountByKey(nameKey(stringField(body, "name")));
    const auto hidden = body.find("hidden");
    if (!account || hidden == body.end() || !hidden->is_boolean())
        return error(request, http::status::bad_request, "hide needs a player's name and hidden");
    players.store.setHidden(account->id, hidden->get<bool>());
    json out = {{"name", account->name}};
    out["hidden"] = hidden->get<bool>();
    return jsonReply(request, http::status::ok, out);
}

Response blockAddress(PlayerServices& players, const Request& request, const json& body) {
    boost::system::error_code ec;
    // Parsing the address and writing it out again gives one text for all its spellings:
    // 0:0:0:0:0:0:0:1 and ::1 both become ::1. A block set under one spelling can so be lifted
    // under another.
    const auto address = boost::asio::ip::make_address(stringField(body, "address"), ec);
    const auto blocked = body.find("blocked");
    if (ec || blocked == body.end() || !blocked->is_boolean())
        return error(request, http::status::bad_request, "block needs an address and blocked");
    players.store.blockAddress(address.to_string(), blocked->get<bool>());
    // The set in memory is filled again from the store after the change, so it holds what the
    // store lists and is not edited separately.
    const auto list = players.store.blockedAddresses();
    players.blocked = {list.begin(), list.end()};
    json out = {{"address", address.to_string()}};
    out["blocked"] = blocked->get<bool>();
    return jsonReply(request, http::status::ok, out);
}

// The choice is stored before any live game is touched, so when storing throws, the running games
// stay as they were. liveGameIds is not limited to this player, so each game is matched by its
// owner record, and a game without one is passed over.
Response setSpectators(PlayContext& play, PlayerServices& players, const Request& request, const Account& account,
                       const json& body) {
    const auto allowed = body.find("allowed");
    if (allowed == body.end() || !allowed->is_boolean())
        return error(request, http::status::bad_request, "spectators needs allowed");
    players.store.setSpectators(account.id, allowed->get<bool>());
    // The player's live games follow at once.
    for (const std::string& id : liveGameIds(play))
        if (const auto owner = players.store.owner(id); owner && owner->account == account.id)
            allowSpectators(play, id, allowed->get<bool>());
    json out = json::object();
    out["spectators"] = allowed->get<bool>();
    return jsonReply(request, http::status::ok, out);
}

// A run played in the browser, checked by the replay and kept on the offline
// board (offline_runs).
Response sendOfflineRun(PlayContext& play, PlayerServices& players, const Request& request, const Account& account,
                        const json& body) {
    const auto it = body.find("recording");
    if (it == body.end() || !it->is_string())
        return error(request, http::status::bad_request, "an offline run needs its recording");
    // get_ref lends the string inside the body instead of copying the whole recording. It throws
    // for any other type, so the is_string check has to come first.
    auto sent = acceptOfflineRun(players.store, play.games, play.recordings, account, it->get_ref<const std::string&>(),
                                 now());
    // The request was well formed here, so a run that is not accepted gets a 422, apart from the
    // 400 for a missing recording.
    if (const auto* refusal = std::get_if<Refusal>(&sent))
        return error(request, http::status::unprocessable_entity, refusal->message);
    const OfflineRun& run = std::get<OfflineRun>(sent);
    const GameFigures& figures = run.verdict.figures;
    json out = {{"game", run.game},      {"outcome", figures.outcome}, {"points", figures.points},
                {"level", figures.level}, {"turns", figures.turn}};
    out["flagged"] = run.verdict.flagged;
    // An accepted run may still be unranked, either because it is flagged or because it used the
    // test character. When both hold, the reason given is the flag's.
    out["ranked"] = !run.verdict.flagged && !run.verdict.testCharacter;
    if (run.verdict.flagged) out["reason"] = run.verdict.reason;
    else if (run.verdict.testCharacter) out["reason"] = "the test character's runs are never ranked";
    return jsonReply(request, http::status::created, out);
}

// Who may make a POST: anyone, a logged-in player, or the administrator.
enum class Who { anyone, player, administrator };

// A POST's handler gets its JSON object and the session's account (there
// when `who` asks for one). The session cookie is SameSite=Strict already;
// a POST that names another origin is refused all the same.
using PostHandler = std::function<void(const RouteRequest& r, const json& body, const std::optional<Account>& account,
                                       const Answer& answer)>;

// Wraps a handler in the checks these POSTs share, in this order: origin, JSON object, session,
// role. The first that fails gives the answer and the handler is not called, so a handler for a
// player or the administrator may use *account without a check. Under Who::anyone no session is
// looked up, and the account is empty even for a caller who is logged in.
LaterHandler postLater(PlayContext& play, PlayerServices& players, Who who, PostHandler handler) {
    return [&play, &players, who, handler = std::move(handler)](const RouteRequest& r, const Answer& answer) {
        if (!originAllowed(r.http, play.settings.origins))
            return answer(error(r.http, http::status::forbidden, "this page's origin may not do that here"));
        // The false turns exceptions off: broken JSON gives a discarded value, which is_object()
        // refuses together with arrays and bare values.
        const json body = json::parse(r.http.body(), nullptr, false);
        if (!body.is_object()) return answer(error(r.http, http::status::bad_request, "the body is a JSON object"));
        const std::optional<Account> account = who == Who::anyone ? std::nullopt : requestAccount(players, r.http);
        if (who == Who::player && !account) return answer(error(r.http, http::status::unauthorized, "not logged in"));
        // A caller without a session gets the same 403 as a player who is not the administrator;
        // the 401 is for Who::player.
        if (who == Who::administrator && (!account || !isAdministrator(players, *account)))
            return answer(error(r.http, http::status::forbidden, "only the administrator may do that"));
        handler(r, body, account, answer);
    };
}

// The same for a POST answered at once.
using QuickPostHandler =
    std::function<Response(const RouteRequest& r, const json& body, const std::optional<Account>& account)>;

// Adapts a handler that returns its Response to one that calls answer, so that short POSTs go
// through the same checks. The answer is given before the call returns.
LaterHandler post(PlayContext& play, PlayerServices& players, Who who, QuickPostHandler handler) {
    return postLater(play, players, who,
                     [handler = std::move(handler)](const RouteRequest& r, const json& body,
                                                    const std::optional<Account>& account,
                                                    const Answer& answer) { answer(handler(r, body, account)); });
}

}  // namespace

// A request may have several Cookie lines, and each line may name the cookie more than once. The
// tokens keep the order in which they were sent.
std::vector<std::string> requestTokens(const Request& request) {
    std::vector<std::string> tokens;
    for (const auto& field : boost::make_iterator_range(request.equal_range(http::field::cookie)))
        for (std::string& token : sessionTokensOf(field.value())) tokens.push_back(std::move(token));
    return tokens;
}

// The proof cookie's path is /api/login, so a browser sends it there and the list is normally
// empty on other routes.
std::vector<std::string> requestProofs(const Request& request) {
    std::vector<std::string> proofs;
    for (const auto& field : boost::make_iterator_range(request.equal_range(http::field::cookie)))
        for (std::string& proof : cookieTokensOf(field.value(), kProofCookie)) proofs.push_back(std::move(proof));
    return proofs;
}

// Tries the tokens in order and stops at the first that has a session now. The hash goes along
// with the account because a logout finds the session's sockets by this same hash.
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

// A request without a session asks as nobody, the same question hall asks for its "public" field.
std::optional<Response> recordingRefusal(PlayerServices& players, const Request& request, const std::string& game) {
    if (recordingVisible(players.store, game, requestAccount(players, request), now())) return std::nullopt;
    return error(request, http::status::forbidden, "a daily game's recording is public once its day is over");
}

// A route set with add returns its Response. One set with addLater gets an Answer to call instead,
// either within the call or once the worker pool is done.
void addPlayerRoutes(RouteTable& routes, PlayContext& play, PlayerServices& players) {
    using http::verb;
    // Games not yet checked are replayed on the worker pool first.
    routes.addLater(verb::get, "/api/hall", [&play, &players](const RouteRequest& r, const Answer& answer) {
        // The limit bounds how long one request waits: with 50 games unchecked, three requests in
        // a row would take 20, 20 and 10. The callback holds copies of the request and the query,
        // as r may be gone when it runs.
        verifyFinishedGames(players.store, play.games, play.recordings, kVerifiedPerRequest,
                            Workers{play.pool, play.io.get_executor()},
                            [&play, &players, request = r.http, query = std::string(r.query), answer] {
                                try {
                                    // The callback can run after the route has returned, when the
                                    // route's caller can no longer catch a StorageError, so it is
                                    // turned into an answer here.
                                    answer(hall(players, request, query));
                                } catch (const StorageError& e) {
                                    // The details go to play.storage; the client sees only the
                                    // fixed text.
                                    storageFailed(play.storage, e.what());
                                    answer(error(request, http::status::service_unavailable, kCannotStore));
                                }
                            });
    });
    routes.add(verb::get, "/api/daily", [&players](const RouteRequest& r) {
        const std::int64_t day = dayNumber(static_cast<std::time_t>(now()));
        json out = {{"day", dayText(day)}};
        // "played" is there only for a caller who is logged in; anyone else gets the day alone.
        if (const auto account = requestAccount(players, r.http))
            out["played"] = players.store.dailyGame(account->id, day).has_value();
        return jsonReply(r.http, http::status::ok, out);
    });
    routes.add(verb::get, "/api/me", [&players](const RouteRequest& r) {
        const auto account = requestAccount(players, r.http);
        // A stale cookie and no cookie at all give the same 401, so a page can use this route to
        // learn whether its login still holds.
        if (!account) return error(r.http, http::status::unauthorized, "not logged in");
        json me = {{"name", account->name}};
        me["administrator"] = isAdministrator(players, *account);
        me["spectators"] = account->spectators;
        return jsonReply(r.http, http::status::ok, me);
    });
    routes.add(verb::get, "/api/me/games", [&play, &players](const RouteRequest& r) {
        const auto account = requestAccount(players, r.http);
        if (!account) return error(r.http, http::status::unauthorized, "not logged in");
        return myGames(play, players, r.http, *account);
    });
    // The password's hash runs on the worker pool.
    for (const bool registering : {true, false}) {
        // The two paths differ only by this flag: it picks the path, the call into the accounts
        // and the status of a success, 201 for a new account and 200 for a login.
        routes.addLater(verb::post, registering ? "/api/register" : "/api/login",
                        postLater(play, players, Who::anyone,
                                  [&play, &players, registering](const RouteRequest& r, const json& body, const auto&,
                                                                 const Answer& answer) {
                                      // A missing name or password goes on as empty text, since
                                      // nothing is checked here; a refusal comes back through
                                      // done.
                                      const std::string name = stringField(body, "name");
                                      const std::string password = stringField(body, "password");
                                      // done may run after r is gone, so it copies the request and
                                      // the answer. It answers once in either case: a refusal
                                      // returns early, and what remains is a SignedIn.
                                      auto done = [&play, &players, request = r.http, answer,
                                                   registering](Accounts::Result result) {
                                          if (const auto* refusal = std::get_if<AccountRefusal>(&result)) {
                                              // Only a failure to store is reported to
                                              // play.storage; refusals such as a taken name or a
                                              // wrong password go just to the client.
                                              if (refusal->why == AccountRefusal::Why::cannotStore)
                                                  storageFailed(play.storage, refusal->message);
                                              return answer(refused(request, *refusal));
                                          }
                                          answer(signedIn(players, request, std::get<SignedIn>(result),
                                                          registering ? http::status::created : http::status::ok));
                                      };
                                      const Workers workers{play.pool, play.io.get_executor()};
                                      // Both calls get the caller's address, but only the login is
                                      // given the browser's proofs of earlier logins.
                                      if (registering)
                                          players.accounts.registerAccount(name, password, r.address, now(), workers,
                                                                           std::move(done));
                                      else
                                          players.accounts.login(name, password, r.address,
                                                                 requestProofs(r.http), now(), workers,
                                                                 std::move(done));
                                  }));
    }
    // No body needed: a logout ends the session whatever it sends.
    routes.add(verb::post, "/api/logout", [&play, &players](const RouteRequest& r) {
        // This route does not go through postLater, so the origin is checked here; without it a
        // page of another origin could ask for the logout.
        if (!originAllowed(r.http, play.settings.origins))
            return error(r.http, http::status::forbidden, "this page's origin may not do that here");
        // Every session the request names ends, with the pages open under it.
        for (const std::string& token : requestTokens(r.http)) {
            // The session ends before its sockets do, so a page that connects again as soon as it
            // is closed finds no session under its token. Sockets are kept by the token's hash,
            // hence the second call hashes it.
            players.accounts.logout(token);
            players.sockets.end(sessionTokenHash(token));
        }
        Response answer = jsonReply(r.http, http::status::ok, {{"loggedOut", true}});
        // The empty token and a Max-Age of 0 make the browser drop its session cookie. This
        // happens even when the request named no session. The proof cookie is not cleared, so the
        // next login can still send it.
        answer.set(http::field::set_cookie, sessionCookie({}, 0, overTls(r.http)));
        return answer;
    });
    // *account needs no check in this handler or the next: under Who::player, postLater calls them
    // only with an account.
    routes.addLater(verb::post, "/api/me/spectators",
               post(play, players, Who::player, [&play, &players](const RouteRequest& r, const json& body, const auto& account) {
                   return setSpectators(play, players, r.http, *account, body);
               }));
    // acceptOfflineRun hands back its result directly, so the run is checked within this call and
    // not through a callback as the hall's games are.
    routes.addLater(verb::post, "/api/me/offline-runs",
               post(play, players, Who::player, [&play, &players](const RouteRequest& r, const json& body, const auto& account) {
                   return sendOfflineRun(play, players, r.http, *account, body);
               }));
    // The administrator's handlers ignore the account they are given, as postLater has already
    // compared its name with the administrator's key.
    routes.addLater(verb::post, "/api/admin/end",
               post(play, players, Who::administrator,
                    [&play](const RouteRequest& r, const json& body, const auto&) { return endGame(play, r.http, body); }));
    routes.addLater(verb::post, "/api/admin/hide",
               post(play, players, Who::administrator, [&players](const RouteRequest& r, const json& body, const auto&) {
                   return hidePlayer(players, r.http, body);
               }));
    routes.addLater(verb::post, "/api/admin/block",
               post(play, players, Who::administrator, [&players](const RouteRequest& r, const json& body, const auto&) {
                   return blockAddress(players, r.http, body);
               }));
}

}  // namespace server
