/*
 * Registers the handlers for the static files, the list of games, one game, its recording and its
 * replay frames. The handlers run after the registering call has returned and keep references to
 * the play context and the files, so both must outlive the route table. A path that names a game
 * checks the form of the id, asks the hook where a recording is involved, then looks in the game
 * store. Each handler returns its answer at once except the one for frames, which hands the replay
 * to the worker pool and answers from the loop.
 */
#include "server/net/game_routes.hpp"

#include <charconv>
#include <memory>
#include <optional>

#include "server/off_loop.hpp"
#include "server/play/replay_frames.hpp"
#include "server/wire/protocol.hpp"

namespace server {

namespace http = boost::beast::http;

namespace {

// The page's own scripts only; 'wasm-unsafe-eval' lets them compile the
// game's WebAssembly module, and nothing else.
constexpr const char* kPagePolicy =
    "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; connect-src 'self'; img-src 'self' data:; "
    "style-src 'self' 'unsafe-inline'; frame-ancestors 'none'";

Response notFound(const Request& request, const char* what) {
    return errorReply(request, http::status::not_found, what);
}

// The number `name` of the query, `absent` when it is not there; nothing
// when it is no number.
std::optional<std::size_t> queryNumber(std::string_view query, std::string_view name, std::size_t absent) {
    // An empty text counts as not given.
    const std::string text = queryValue(query, name);
    if (text.empty()) return absent;
    std::size_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be a number: "12x" stops before its end, "-1" does not parse as unsigned
    // and a value too large sets ec, so each of them gives nothing.
    if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace

void addGameRoutes(RouteTable& routes, PlayContext& play, const StaticFiles& files, GameRouteHooks given) {
    // Shared by the handlers below, which outlive this call; copying a handler then copies a
    // pointer, not the hooks.
    const auto hooks = std::make_shared<const GameRouteHooks>(std::move(given));
    routes.setFallback([&files](const RouteRequest& r) {
        const StaticFile* file = files.find(std::string(r.path));
        if (!file) return notFound(r.http, "no such page");
        Response answer = reply(r.http, http::status::ok, file->contentType, file->body);
        if (r.path == "/") answer.set("Content-Security-Policy", kPagePolicy);
        return answer;
    });
    routes.add(http::verb::get, "/api/games", [&play, hooks](const RouteRequest& r) {
        return jsonReply(r.http, http::status::ok, lobbyJson(play, hooks->describeOwner));
    });
    routes.add(http::verb::get, "/api/games/{}", [&play](const RouteRequest& r) {
        // The form of the id is tested first, so a malformed one never reaches the store and gets
        // the same 404 as an unknown one.
        const std::optional<GameRecord> record =
            protocol::isGameId(r.params[0]) ? play.games.find(r.params[0]) : std::nullopt;
        if (!record) return notFound(r.http, "no such game");
        return jsonReply(r.http, http::status::ok, gameJson(*record));
    });
    // A recording, or the page's frames of it: the players' side may keep
    // it back (a daily game's, until its day is over).
    routes.add(http::verb::get, "/api/games/{}/recording", [&play, hooks](const RouteRequest& r) {
        const std::string& id = r.params[0];
        if (!protocol::isGameId(id)) return notFound(r.http, "no such game");
        // Asked before the store lookup, so the hook also sees well-formed ids that name no game,
        // and its refusal wins over the 404.
        if (auto refusal = hooks->recordingRefusal(r, id)) return std::move(*refusal);
        if (!play.games.find(id)) return notFound(r.http, "no such game");
        const std::optional<std::string> recording = play.recordings.read(id);
        if (!recording) return notFound(r.http, "no recording");
        Response answer = reply(r.http, http::status::ok, "text/plain; charset=utf-8", *recording);
        answer.set(http::field::content_disposition, "attachment; filename=\"vimba-" + id + ".rec\"");
        return answer;
    });
    // A page of frames, replayed on the worker pool.
    routes.addLater(http::verb::get, "/api/games/{}/frames", [&play, hooks](const RouteRequest& r, const Answer& answer) {
        const std::string& id = r.params[0];
        if (!protocol::isGameId(id)) return answer(notFound(r.http, "no such game"));
        if (auto refusal = hooks->recordingRefusal(r, id)) return answer(std::move(*refusal));
        if (!play.games.find(id)) return answer(notFound(r.http, "no such game"));
        const std::optional<std::size_t> from = queryNumber(r.query, "from", 0);
        const std::optional<std::size_t> count = queryNumber(r.query, "count", kFramesPerPage);
        // The optionals are tested before they are read. A count of 0 or kFramesPerPage + 1 is
        // refused, kFramesPerPage itself is taken; `from` has no upper bound here.
        if (!from || !count || *count == 0 || *count > kFramesPerPage)
            return answer(errorReply(r.http, http::status::bad_request,
                                     "from is a key, count from 1 to " + std::to_string(kFramesPerPage)));
        // The first function runs on the pool, the second on the loop. This handler may have
        // returned by then, so they hold copies of the id, the numbers, the request and the
        // answer; only the recording store is held by reference.
        offLoop(
            {play.pool, play.io.get_executor()},
            [&recordings = play.recordings, id, from = *from, count = *count]() -> std::optional<ReplayFrames> {
                const std::optional<std::string> text = recordings.read(id);
                return text ? replayFrames(*text, from, count) : std::nullopt;
            },
            [request = r.http, answer](std::optional<ReplayFrames> frames) {
                if (!frames) return answer(notFound(request, "no readable recording"));
                answer(jsonReply(request, http::status::ok,
                                 {{"keyframeEvery", kKeyframeEvery}, {"from", frames->from}, {"total", frames->total},
                                  {"steps", frames->steps}}));
            });
    });
}

}  // namespace server
