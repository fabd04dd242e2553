#include "server/net/game_routes.hpp"

#include <memory>
#include <sstream>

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

}  // namespace

void addGameRoutes(RouteTable& routes, PlayContext& play, const StaticFiles& files, GameRouteHooks given) {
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
        const std::optional<GameRecord> record =
            protocol::isGameId(r.params[0]) ? play.games.find(r.params[0]) : std::nullopt;
        if (!record) return notFound(r.http, "no such game");
        return jsonReply(r.http, http::status::ok, gameJson(*record));
    });
    // A recording, or the page's frames of it: the players' side may keep
    // it back (a daily game's, until its day is over).
    const auto recordingRoute = [&play, hooks](bool frames) {
        return [&play, hooks, frames](const RouteRequest& r) {
            const std::string& id = r.params[0];
            if (!protocol::isGameId(id)) return notFound(r.http, "no such game");
            if (auto refusal = hooks->recordingRefusal(r, id)) return std::move(*refusal);
            if (!play.games.find(id)) return notFound(r.http, "no such game");
            const std::optional<std::string> recording = play.recordings.read(id);
            if (!recording) return notFound(r.http, "no recording");
            if (frames) {
                std::istringstream in(*recording);
                const std::optional<ReplayFrames> steps = replayFrames(in);
                if (!steps) return notFound(r.http, "no readable recording");
                return jsonReply(r.http, http::status::ok, {{"keyframeEvery", kKeyframeEvery}, {"steps", steps->steps}});
            }
            Response answer = reply(r.http, http::status::ok, "text/plain; charset=utf-8", *recording);
            answer.set(http::field::content_disposition, "attachment; filename=\"vimba-" + id + ".rec\"");
            return answer;
        };
    };
    routes.add(http::verb::get, "/api/games/{}/recording", recordingRoute(false));
    routes.add(http::verb::get, "/api/games/{}/frames", recordingRoute(true));
}

}  // namespace server
