// The route table: a path's segments matched against the patterns once,
// the "{}" segments handed on, the methods a path takes named in a 405.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "server/http/route_table.hpp"

namespace {

namespace http = boost::beast::http;
using server::RouteRequest;

// Each test hands a table a request built in memory and looks at the reply its callback receives,
// so no socket or server is needed. The handlers of the shared table write their own name and all
// they were given into the body, so one string comparison shows both which route was chosen and
// what reached it. The status and the Allow header are kept beside the body for the refusals. The
// last table test holds on to the callback instead, to show that a reply may come after the
// handler has returned.
struct Answer {
    http::status status;
    std::string body;
    std::string allow;
};

struct Table {
    server::RouteTable routes;
    Table() {
        // The name is captured as a bare pointer, which stays valid inside the stored handler
        // because each caller passes a string literal.
        const auto echo = [](const char* name) {
            return [name](const RouteRequest& r) {
                std::string body = std::string(name) + " path=" + std::string(r.path) + " query=" +
                                   std::string(r.query) + " from=" + r.address;
                for (const std::string& p : r.params) body += " " + p;
                return server::reply(r.http, http::status::ok, "text/plain", body);
            };
        };
        routes.add(http::verb::get, "/api/games", echo("list"));
        routes.add(http::verb::get, "/api/games/{}", echo("game"));
        routes.add(http::verb::get, "/api/games/{}/recording", echo("recording"));
        routes.add(http::verb::post, "/api/login", echo("login"));
        // One path under two methods, so that the tests can see the method choose the handler and
        // a refusal list both.
        routes.add(http::verb::get, "/api/me", echo("me"));
        routes.add(http::verb::post, "/api/me", echo("me-post"));
        routes.setFallback(echo("file"));
    }
    Answer send(http::verb method, const std::string& target) const {
        server::Request r{method, target, 11};
        // Starts zeroed, so a reply that never comes leaves a status that equals none of the
        // expected ones. The callback writes to this local by reference and so must run before
        // respond returns; a route added with addLater that answers afterwards can't be tested
        // through this helper.
        Answer out{};
        routes.respond(r, "10.0.0.1", [&out](server::Response answer) {
            // Beast gives an empty value for an absent field, so a reply without Allow leaves an
            // empty string here.
            out = {answer.result(), answer.body(), std::string(answer[http::field::allow])};
        });
        return out;
    }
};

TEST(RouteTable, EachPathGoesToItsRouteOnceWithItsSegmentsAndQuery) {
    const Table t;
    struct Case {
        http::verb method;
        const char* target;
        http::status status;
        const char* body;  // the start of it
    } cases[] = {
        {http::verb::get, "/api/games", http::status::ok, "list path=/api/games query= from=10.0.0.1"},
        {http::verb::get, "/api/games?x=1&y=2", http::status::ok, "list path=/api/games query=x=1&y=2"},
        {http::verb::get, "/api/games/00ff/recording?a", http::status::ok, "recording path=/api/games/00ff/recording query=a from=10.0.0.1 00ff"},
        {http::verb::get, "/api/games/abc", http::status::ok, "game path=/api/games/abc query= from=10.0.0.1 abc"},
        // An empty segment is no game, and a longer path no route of its own.
        {http::verb::get, "/api/games/", http::status::ok, "file path=/api/games/"},
        {http::verb::get, "/api/games/abc/frames", http::status::ok, "file path=/api/games/abc/frames"},
        {http::verb::get, "/api/games/abc/recording/more", http::status::ok, "file"},
        {http::verb::get, "/", http::status::ok, "file path=/ query="},
        {http::verb::post, "/api/login", http::status::ok, "login"},
        {http::verb::post, "/api/me", http::status::ok, "me-post"},
        {http::verb::get, "/api/me", http::status::ok, "me path=/api/me"},
    };
    for (const Case& c : cases) {
        const Answer a = t.send(c.method, c.target);
        EXPECT_EQ(a.status, c.status) << c.target;
        // Only the start is compared, so a row can stop at the part it cares about: "file" alone
        // proves the fallback answered, whatever path follows it.
        EXPECT_TRUE(a.body.starts_with(c.body)) << c.target << ": " << a.body;
    }
}

TEST(RouteTable, HeadIsGetWithoutABodyAndOtherMethodsAreNamedIn405) {
    const Table t;
    const Answer head = t.send(http::verb::head, "/api/games");
    EXPECT_EQ(head.status, http::status::ok);
    // The "list" handler does write a body for this path, so the empty one shows that it was
    // dropped after the GET route had answered.
    EXPECT_EQ(head.body, "");

    struct Case {
        http::verb method;
        const char* target;
        const char* allow;
    } cases[] = {
        {http::verb::get, "/api/login", "POST"},
        {http::verb::delete_, "/api/me", "GET, HEAD, POST"},
        {http::verb::post, "/api/games/abc", "GET, HEAD"},
        // The page's files are read-only.
        {http::verb::post, "/index.html", "GET, HEAD"},
        {http::verb::put, "/", "GET, HEAD"},
    };
    for (const Case& c : cases) {
        const Answer a = t.send(c.method, c.target);
        EXPECT_EQ(a.status, http::status::method_not_allowed) << c.target;
        // The whole header is compared, so the order and the separators count too. HEAD is listed
        // wherever GET is, though no route was added for it: DELETE on "/api/me" gives "GET, HEAD,
        // POST".
        EXPECT_EQ(a.allow, c.allow) << c.target;
    }
}

TEST(RouteTable, WithoutAFallbackAnUnknownPathIsNotFound) {
    server::RouteTable routes;
    routes.add(http::verb::get, "/a", [](const RouteRequest& r) {
        return server::reply(r.http, http::status::ok, "text/plain", "a");
    });
    server::Request r{http::verb::get, "/b", 11};
    // Empty until the callback runs, so a request that is never answered fails the comparison just
    // as a wrong status does.
    std::optional<http::status> status;
    routes.respond(r, "::1", [&status](server::Response answer) { status = answer.result(); });
    EXPECT_EQ(status, http::status::not_found);
}

TEST(RouteTable, ALaterHandlerAnswersWhenItIsDone) {
    server::RouteTable routes;
    server::Answer kept;
    std::string params;
    routes.addLater(http::verb::post, "/slow/{}", [&](const RouteRequest& r, const server::Answer& answer) {
        // Both are copied out to the test's own variables, since the handler returns without
        // answering and they are looked at only afterwards.
        params = r.params.at(0);
        kept = answer;
    });
    server::Request r{http::verb::post, "/slow/x", 11};
    std::optional<http::status> status;
    routes.respond(r, "::1", [&status](server::Response answer) { status = answer.result(); });
    EXPECT_EQ(params, "x");
    EXPECT_FALSE(status) << "answered before the work was done";
    // The request is still in scope here, which the reply built from it needs. Calling the kept
    // callback is what finally sets the status.
    kept(server::reply(r, http::status::created, "text/plain", ""));
    EXPECT_EQ(status, http::status::created);
}

// A name has to match whole, so neither "boards" nor "xboard" passes for "board". Escapes are
// decoded byte by byte: "%C3%A4" is two bytes, the UTF-8 form of one letter. A missing name and a
// broken escape both give an empty string, so a caller can't tell them apart.
TEST(QueryValue, DecodesTheNamedValueOnly) {
    EXPECT_EQ(server::queryValue("board=daily&race=K%C3%A4%C3%A4pi%C3%B6", "race"), "K\u00e4\u00e4pi\u00f6");
    EXPECT_EQ(server::queryValue("board=daily&boards=x", "board"), "daily");
    EXPECT_EQ(server::queryValue("xboard=daily", "board"), "");
    EXPECT_EQ(server::queryValue("a=b+c", "a"), "b c");
    EXPECT_EQ(server::queryValue("a=%4", "a"), "") << "a broken escape is no value";
    EXPECT_EQ(server::queryValue("", "a"), "");
}

}  // namespace
