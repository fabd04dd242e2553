// What every HTTP answer of the server is made of: the request and response
// types, answers with the server's headers, a query's values and the Origin
// rule. Both the game's routes and the players' use them.
#pragma once

#include <boost/beast/http.hpp>
#include <nlohmann/json.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace server {

using Request = boost::beast::http::request<boost::beast::http::string_body>;
using Response = boost::beast::http::response<boost::beast::http::string_body>;

// An answer with the server's headers (never cached, never sniffed).
Response reply(const Request& request, boost::beast::http::status status, std::string contentType, std::string body);
Response jsonReply(const Request& request, boost::beast::http::status status, const nlohmann::json& body);
// {"error": message}
Response errorReply(const Request& request, boost::beast::http::status status, const std::string& message);

// The value of `name` in a query string (the part after '?'), its %XX and +
// decoded; empty when it is missing or malformed.
std::string queryValue(std::string_view query, std::string_view name);

// A page may open the WebSocket, or POST, only from the server's own origin
// (or one named with --origin); a client that is no browser sends no Origin.
bool originAllowed(const Request& request, const std::vector<std::string>& extraOrigins);

}  // namespace server
