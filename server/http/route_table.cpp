/*
 * Finds a request's handler by comparing its path, segment by segment, with the routes in the
 * order they were added. Both ways of adding a route store a handler that answers through a
 * callback, so respond treats immediate and delayed answers alike. The first route that fits path
 * and method gets the request; failing that, the answer is the fallback's, a 404 or a 405.
 */
#include "server/http/route_table.hpp"

namespace server {

namespace http = boost::beast::http;

namespace {

// The segments are views into the path's text and last only as long as it does. /a/b gives a and
// b, / gives one empty segment, and /a/ gives a and an empty one, so it differs from /a.
std::vector<std::string_view> segmentsOf(std::string_view path) {
    std::vector<std::string_view> out;
    if (path.starts_with('/')) path.remove_prefix(1);
    while (true) {
        const std::size_t slash = path.find('/');
        out.push_back(path.substr(0, slash));
        if (slash == std::string_view::npos) return out;
        path.remove_prefix(slash + 1);
    }
}

bool matches(const std::vector<std::string>& pattern, const std::vector<std::string_view>& segments,
             std::vector<std::string>& params) {
    if (pattern.size() != segments.size()) return false;
    params.clear();
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        // An empty segment does not fill a {}: it falls to the comparison below, which fails.
        if (pattern[i] == "{}" && !segments[i].empty())
            params.emplace_back(segments[i]);
        else if (pattern[i] != segments[i])
            return false;
    }
    return true;
}

bool takes(http::verb route, http::verb asked) {
    return route == asked || (route == http::verb::get && asked == http::verb::head);
}

}  // namespace

void RouteTable::add(http::verb method, std::string_view pattern, RouteHandler handler) {
    addLater(method, pattern, [handler = std::move(handler)](const RouteRequest& r, const Answer& answer) {
        answer(handler(r));
    });
}

void RouteTable::addLater(http::verb method, std::string_view pattern, LaterHandler handler) {
    Route route{method, {}, std::move(handler)};
    // Copied into strings, as the pattern's text need not outlive this call.
    for (const std::string_view s : segmentsOf(pattern)) route.segments.emplace_back(s);
    routes_.push_back(std::move(route));
}

void RouteTable::setFallback(RouteHandler handler) { fallback_ = std::move(handler); }

void RouteTable::respond(const Request& request, const std::string& address, const Answer& answer) const {
    const std::string_view target = request.target();
    const std::size_t q = target.find('?');
    RouteRequest asked{request, target.substr(0, q),
                       q == std::string_view::npos ? std::string_view() : target.substr(q + 1), {}, address};
    const std::vector<std::string_view> segments = segmentsOf(asked.path);
    std::vector<http::verb> others;  // the methods the path takes
    for (const Route& route : routes_) {
        if (!matches(route.segments, segments, asked.params)) continue;
        if (takes(route.method, request.method())) return route.handler(asked, answer);
        // The path fits but the method does not; the search goes on, as a later route may take it.
        others.push_back(route.method);
    }
    const bool readOnly = request.method() == http::verb::get || request.method() == http::verb::head;
    if (others.empty() && readOnly) {
        // A route that failed partway leaves what it had collected: /a/{}/b tried on /a/x/c leaves
        // x.
        asked.params.clear();
        return answer(fallback_ ? fallback_(asked) : errorReply(request, http::status::not_found, "no such page"));
    }
    // The page's files take GET and HEAD only.
    if (others.empty()) others.push_back(http::verb::get);
    std::string allow;
    // A path with a GET and then a POST route, asked with DELETE, gives GET, HEAD, POST.
    for (const http::verb method : others) {
        allow += (allow.empty() ? "" : ", ") + std::string(http::to_string(method));
        if (method == http::verb::get) allow += ", HEAD";
    }
    Response r = errorReply(request, http::status::method_not_allowed, "use " + allow);
    r.set(http::field::allow, allow);
    answer(std::move(r));
}

}  // namespace server
