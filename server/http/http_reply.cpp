/*
 * Builds the server's answers and reads a query value or the Origin from a request. JSON and error
 * answers both end in reply, so the common headers are set in one place. A query is split before
 * its values are decoded, so an encoded ampersand stays part of its value.
 */
#include "server/http/http_reply.hpp"

namespace server {

namespace http = boost::beast::http;

Response reply(const Request& request, http::status status, std::string contentType, std::string body) {
    Response response{status, request.version()};
    response.set(http::field::server, "vimba-server");
    response.set(http::field::content_type, contentType);
    response.set("X-Content-Type-Options", "nosniff");
    response.set(http::field::cache_control, "no-store");
    response.keep_alive(request.keep_alive());
    response.body() = std::move(body);
    // Sets Content-Length from the full body before a HEAD answer drops it, so HEAD still reports
    // the length GET would have.
    response.prepare_payload();
    if (request.method() == http::verb::head) response.body().clear();
    return response;
}

Response jsonReply(const Request& request, http::status status, const nlohmann::json& body) {
    return reply(request, status, "application/json", body.dump());
}

Response errorReply(const Request& request, http::status status, const std::string& message) {
    return jsonReply(request, status, {{"error", message}});
}

namespace {

// The value is only ever compared, as a bound parameter.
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
        // One bad escape empties the whole value. %41 gives 4 * 16 + 1 = 65, the letter A, while a
        // final %4 is too short.
        if (i + 2 >= text.size() || hex(text[i + 1]) < 0 || hex(text[i + 2]) < 0) return {};
        out += static_cast<char>(hex(text[i + 1]) * 16 + hex(text[i + 2]));
        i += 2;
    }
    return out;
}

}  // namespace

std::string queryValue(std::string_view query, std::string_view name) {
    while (!query.empty()) {
        const std::size_t amp = query.find('&');
        const std::string_view pair = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
        // The first pair with this name wins. The size test keeps the index in range, and the
        // equals sign must follow at once: a search for id passes over idx=3.
        if (pair.size() > name.size() && pair.starts_with(name) && pair[name.size()] == '=')
            return decoded(pair.substr(name.size() + 1));
    }
    return {};
}

bool originAllowed(const Request& request, const std::vector<std::string>& extraOrigins) {
    const auto origin = request.find(http::field::origin);
    if (origin == request.end()) return true;
    const std::string value(origin->value());
    const std::string host(request[http::field::host]);
    // The match is exact, port included, under either scheme. With an empty Host only the listed
    // origins can match.
    if (!host.empty() && (value == "http://" + host || value == "https://" + host)) return true;
    for (const std::string& allowed : extraOrigins)
        if (value == allowed) return true;
    return false;
}

}  // namespace server
