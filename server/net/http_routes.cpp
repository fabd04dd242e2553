/*
 * Turns a parsed HTTP request into a response by comparing its path step by step, and holds the
 * reply helpers and the Origin check. respond() answers at once: static files first, then the
 * lobby, the health report, and one game or its recording. answerFramesLater() takes the frames
 * paths, whose replay runs on the worker pool. It has to be offered a request before respond(),
 * which knows no "/frames" part and answers it with 404. The responses are all built by reply(),
 * so they share the same headers.
 */
#include "server/net/http_routes.hpp"

#include <nlohmann/json.hpp>

#include <charconv>
#include <optional>

#include "server/off_loop.hpp"
#include "server/play/lobby.hpp"
#include "server/players/player_games.hpp"
#include "server/wire/protocol.hpp"
#include "server/play/replay_frames.hpp"

namespace server {

namespace http = boost::beast::http;

namespace {

// The page's own scripts only; 'wasm-unsafe-eval' lets them compile the
// game's WebAssembly module, and nothing else.
constexpr const char* kPagePolicy =
    "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; connect-src 'self'; img-src 'self' data:; "
    "style-src 'self' 'unsafe-inline'; frame-ancestors 'none'";

}  // namespace

Response reply(const Request& request, http::status status, std::string contentType, std::string body) {
    // The version is set here, before keep_alive() below, which depends on it: HTTP/1.0 and 1.1
    // have opposite defaults for keeping a connection open.
    Response response{status, request.version()};
    response.set(http::field::server, "vimba-server");
    response.set(http::field::content_type, contentType);
    response.set("X-Content-Type-Options", "nosniff");
    response.set(http::field::cache_control, "no-store");
    response.keep_alive(request.keep_alive());
    response.body() = std::move(body);
    // Must come before the body is cleared: it takes Content-Length from the body, so a HEAD
    // answer to a 1200-byte page still says 1200 while carrying no bytes.
    response.prepare_payload();
    if (request.method() == http::verb::head) response.body().clear();
    return response;
}

// dump() throws when a string in `body` is not valid UTF-8; the exception goes on to the caller.
Response jsonReply(const Request& request, http::status status, const nlohmann::json& body) {
    return reply(request, status, "application/json", body.dump());
}

namespace {

Response notFound(const Request& request, const char* what) {
    return jsonReply(request, http::status::not_found, {{"error", what}});
}

// The number `name` of the query, `absent` when it is not there; nothing
// when it is no number.
std::optional<std::size_t> queryNumber(std::string_view target, std::string_view name, std::size_t absent) {
    // Takes the whole target, path included; without a '?' the rest is empty and the loop is
    // skipped, giving `absent`.
    const std::size_t q = target.find('?');
    std::string_view rest = q == std::string_view::npos ? std::string_view() : target.substr(q + 1);
    while (!rest.empty()) {
        const std::size_t amp = rest.find('&');
        const std::string_view pair = rest.substr(0, amp);
        rest = amp == std::string_view::npos ? std::string_view() : rest.substr(amp + 1);
        // The length test comes first and keeps the index in range. For "from", the pair
        // "fromage=3" is passed over because 'a' stands where '=' must be, and so is a bare
        // "from".
        if (pair.size() <= name.size() || !pair.starts_with(name) || pair[name.size()] != '=') continue;
        const std::string_view text = pair.substr(name.size() + 1);
        std::size_t value = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        // The first pair of that name decides, even when a later one would parse. "from=",
        // "from=12x" and "from=-1" give nothing, not `absent`, so the caller can refuse them.
        if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
        return value;
    }
    return absent;
}

// 503 while the disk takes no writes, so that a watchdog sees it.
Response health(NetContext& ctx, const Request& request) {
    StorageHealth& storage = ctx.play.storage;
    // The disk is tried only while storage is marked as failed; a successful try clears the mark
    // and the problem, so this same request already answers 200.
    if (!storage.writable && diskTakesWrites(ctx.play.settings.data)) {
        storage.writable = true;
        storage.problem.clear();
    }
    nlohmann::json out = {{"storageWritable", storage.writable},
                          {"games", ctx.play.live.size()},
                          {"connections", ctx.connections.total()},
                          {"orphanRecordings", storage.orphans}};
    if (!storage.writable) out["storageProblem"] = storage.problem;
    return jsonReply(request, storage.writable ? http::status::ok : http::status::service_unavailable, out);
}

}  // namespace

Response respond(NetContext& ctx, const StaticFiles& files, const Request& request) {
    if (request.method() != http::verb::get && request.method() != http::verb::head) {
        Response r = jsonReply(request, http::status::method_not_allowed, {{"error", "only GET and HEAD"}});
        // HTTP requires a 405 answer to list the allowed methods in Allow.
        r.set(http::field::allow, "GET, HEAD");
        return r;
    }
    std::string target(request.target());
    // Cut before any comparison, so that "/?x=1" still finds the page at "/" and gets its policy.
    if (const auto query = target.find('?'); query != std::string::npos) target.resize(query);

    // Files are looked up before the API paths, so a file of the same path would win.
    if (const StaticFile* file = files.find(target)) {
        Response r = reply(request, http::status::ok, file->contentType, file->body);
        if (target == "/") r.set("Content-Security-Policy", kPagePolicy);
        return r;
    }
    if (target == "/api/games") return jsonReply(request, http::status::ok, lobbyJson(ctx.play, [&ctx](const std::string& game, nlohmann::json& entry) {
                              return describeOwner(ctx.players.store, game, entry);
                          }));
    if (target == "/healthz") return health(ctx, request);

    constexpr std::string_view kGames = "/api/games/";
    if (!target.starts_with(kGames)) return notFound(request, "no such page");
    std::string_view rest = std::string_view(target).substr(kGames.size());
    const std::size_t slash = rest.find('/');
    const std::string id(rest.substr(0, slash));
    // "/api/games/ID/recording" gives the id "ID" and the part "/recording"; without a slash the
    // part is empty and means the game itself. A trailing slash gives the part "/", which is
    // refused below. The part is a view into `target`, which must stay unchanged from here on.
    const std::string_view part = slash == std::string_view::npos ? "" : rest.substr(slash);
    if (!protocol::isGameId(id) || (!part.empty() && part != "/recording"))
        return notFound(request, "no such game");
    const std::optional<GameRecord> record = ctx.play.games.find(id);
    if (!record) return notFound(request, "no such game");
    if (part.empty()) return jsonReply(request, http::status::ok, gameJson(*record));
    const std::optional<std::string> recording = ctx.play.recordings.read(id);
    if (!recording) return notFound(request, "no recording");
    Response r = reply(request, http::status::ok, "text/plain; charset=utf-8", *recording);
    r.set(http::field::content_disposition, "attachment; filename=\"vimba-" + id + ".rec\"");
    return r;
}

// False means the request is not for frames and `answer` was not called, so the caller must answer
// it. True means the answer is given already, as for a bad id or range, or follows from the loop;
// the caller must not answer again.
bool answerFramesLater(NetContext& ctx, const Request& request, const Answer& answer) {
    constexpr std::string_view kGames = "/api/games/", kFrames = "/frames";
    if (request.method() != http::verb::get && request.method() != http::verb::head) return false;
    const std::string_view target = request.target();
    const std::string_view path = target.substr(0, target.find('?'));
    if (!path.starts_with(kGames) || !path.ends_with(kFrames)) return false;
    const std::string id(path.substr(kGames.size(), path.size() - kGames.size() - kFrames.size()));
    if (!protocol::isGameId(id) || !ctx.play.games.find(id)) {
        answer(notFound(request, "no such game"));
        return true;
    }
    const std::optional<std::size_t> from = queryNumber(target, "from", 0);
    const std::optional<std::size_t> count = queryNumber(target, "count", kFramesPerPage);
    // Bounds the work of one request: a count from 1 to kFramesPerPage passes, and the tests for a
    // missing value come before the values are read.
    if (!from || !count || *count == 0 || *count > kFramesPerPage) {
        answer(jsonReply(request, http::status::bad_request,
                         {{"error", "from is a key, count from 1 to " + std::to_string(kFramesPerPage)}}));
        return true;
    }
    // Reading and replaying a recording happens on the pool, the answer on the loop. The function
    // returns before that, so the request and the answer are captured by copy.
    offLoop(
        {ctx.play.pool, ctx.play.io.get_executor()},
        [&recordings = ctx.play.recordings, id, from = *from, count = *count]() -> std::optional<ReplayFrames> {
            const std::optional<std::string> text = recordings.read(id);
            return text ? replayFrames(*text, from, count) : std::nullopt;
        },
        [request, answer](std::optional<ReplayFrames> frames) {
            // Nothing comes back both when there is no recording and when it cannot be replayed;
            // the client gets the same 404.
            if (!frames) return answer(notFound(request, "no readable recording"));
            answer(jsonReply(request, http::status::ok,
                             {{"keyframeEvery", kKeyframeEvery}, {"from", frames->from}, {"total", frames->total},
                              {"steps", frames->steps}}));
        });
    return true;
}

bool originAllowed(const Request& request, const std::vector<std::string>& extraOrigins) {
    const auto origin = request.find(http::field::origin);
    // Browsers send Origin with a WebSocket handshake; a request without the header, as from a
    // command-line client, is let through.
    if (origin == request.end()) return true;
    const std::string value(origin->value());
    const std::string host(request[http::field::host]);
    if (!host.empty() && (value == "http://" + host || value == "https://" + host)) return true;
    for (const std::string& allowed : extraOrigins)
        if (value == allowed) return true;
    return false;
}

}  // namespace server
