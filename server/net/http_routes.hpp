// The server's HTTP answers: the page's files, the JSON API and the
// recordings; and the Origin rule for the WebSocket.
//
//   GET /                           the page (lobby, game, replay)
//   GET /api/games                  {"live":[...],"resumable":[...],"finished":[...]}
//   GET /api/games/ID               one game
//   GET /api/games/ID/recording     its recording (text/plain), for vimba --replay
//   GET /api/games/ID/frames?from=F&count=N
//                                   its screens F to F+N-1 as terminal bytes, for the page's
//                                   replay: {"keyframeEvery","from","total","steps"}, N at most
//                                   kFramesPerPage (from 0, that many, when not given)
//   GET /ws                         the WebSocket (protocol.hpp)
//   GET /healthz                    {"storageWritable":B,"games":N,"connections":N,"orphanRecordings":[...]}
#pragma once

#include <boost/beast/http.hpp>
#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <vector>

#include "server/net/net_context.hpp"
#include "server/net/static_files.hpp"

namespace server {

using Request = boost::beast::http::request<boost::beast::http::string_body>;
using Response = boost::beast::http::response<boost::beast::http::string_body>;

inline constexpr const char* kWebSocketPath = "/ws";

Response respond(NetContext& ctx, const StaticFiles& files, const Request& request);

// An answer made later, on the loop.
using Answer = std::function<void(Response)>;
// The frames of a game, replayed on the worker pool: true when the request
// asks for them, and `answer` is then called on the loop.
bool answerFramesLater(NetContext& ctx, const Request& request, const Answer& answer);

// An answer with the server's headers (never cached, never sniffed).
Response reply(const Request& request, boost::beast::http::status status, std::string contentType, std::string body);
Response jsonReply(const Request& request, boost::beast::http::status status, const nlohmann::json& body);

// A page may open the WebSocket only from the server's own origin (or one
// named with --origin); a client that is no browser sends no Origin.
bool originAllowed(const Request& request, const std::vector<std::string>& extraOrigins);

}  // namespace server
