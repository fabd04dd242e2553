// Every HTTP path of the server in one table: a method, a path pattern and
// a handler. A request's target is split once into its path's segments and
// its query; a pattern's "{}" segment matches any one segment, which the
// handler gets in `params`. A path no pattern matches goes to the fallback
// (the page's files); a path that matches with another method is answered
// 405 with the methods it takes. A handler answers at once, or later (once
// the worker pool has done its part), on the loop either way.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "server/http/http_reply.hpp"

namespace server {

struct RouteRequest {
    const Request& http;
    std::string_view path;              // the target without its query
    std::string_view query;             // after '?', still encoded
    std::vector<std::string> params;    // the "{}" segments, in order
    const std::string& address;         // the peer's
};

using RouteHandler = std::function<Response(const RouteRequest& request)>;
using Answer = std::function<void(Response response)>;
// Answers through `answer`, at once or later; what it needs of the request
// later it copies, as the request is gone once it returns.
using LaterHandler = std::function<void(const RouteRequest& request, const Answer& answer)>;

class RouteTable {
public:
    // A GET route answers HEAD as well.
    void add(boost::beast::http::verb method, std::string_view pattern, RouteHandler handler);
    void addLater(boost::beast::http::verb method, std::string_view pattern, LaterHandler handler);
    // For GET and HEAD requests that no pattern matches.
    void setFallback(RouteHandler handler);
    void respond(const Request& request, const std::string& address, const Answer& answer) const;

private:
    struct Route {
        boost::beast::http::verb method;
        std::vector<std::string> segments;
        LaterHandler handler;
    };
    std::vector<Route> routes_;
    RouteHandler fallback_;
};

}  // namespace server
