// The real server and its players over real connections: watching turned
// off holds however a game is continued, a logout ends every page open
// under the session, and of two session cookies the valid one counts.
#include <gtest/gtest.h>

#include <filesystem>

#include "loopback_harness.hpp"
#include "server_run.hpp"

namespace {

namespace fs = std::filesystem;
namespace http = boost::beast::http;
using loopback::Client;
using loopback::Server;
using nlohmann::json;
using server_test::request;

std::string loggedIn(unsigned short port, const std::string& name, const char* path = "/api/register") {
    const auto r = request(port, http::verb::post, path, json{{"name", name}, {"password", "correct horse"}}.dump());
    EXPECT_TRUE(r.result() == http::status::created || r.result() == http::status::ok) << r.body();
    const std::string set(r[http::field::set_cookie]);
    return set.substr(0, set.find(';'));
}

// The page's first message after the one it sent, fed past the picture.
json played(Client& page, const json& message) {
    page.send(message);
    server::TerminalModel screen(25, 80);
    json joined = page.nextEvent(&screen);
    if (joined.value("type", "") != "joined") return joined;
    for (const char* key : {"1", "L", "e", "o", "\r"}) {
        page.send({{"type", "keys"}, {"data", key}});
        page.drain(screen, std::chrono::milliseconds(150));
    }
    return joined;
}

// Whether a stranger's page is let in to watch.
bool watchable(unsigned short port, const std::string& game) {
    Client stranger(port);
    stranger.send({{"type", "watch"}, {"game", game}});
    return stranger.nextEvent().value("type", "") == "joined";
}

TEST(PlayersOnLoopback, WatchingTurnedOffHoldsHoweverTheGameIsContinued) {
    const fs::path data = fs::temp_directory_path() / ("vimba-watching-" + std::to_string(getpid()));
    fs::remove_all(data);
    json anonymous, owned;
    {
        Server first(data);
        const unsigned short port = first.port();
        // An anonymous game with watching turned off in its page.
        Client page(port);
        anonymous = played(page, {{"type", "play"}});
        ASSERT_EQ(anonymous["type"], "joined");
        page.send({{"type", "spectators"}, {"allowed", false}});
        for (int i = 0; i < 50 && watchable(port, anonymous["game"]); ++i) page.next(std::chrono::milliseconds(20));
        EXPECT_FALSE(watchable(port, anonymous["game"]));
        // An account's game, the account keeping spectators away.
        const std::string cookie = loggedIn(port, "Alice");
        EXPECT_EQ(request(port, http::verb::post, "/api/me/spectators", R"({"allowed":false})", cookie).result(),
                  http::status::ok);
        Client own(port, "", 0, cookie);
        owned = played(own, {{"type", "play"}});
        ASSERT_EQ(owned["type"], "joined");
        EXPECT_FALSE(watchable(port, owned["game"]));
    }
    Server second(data);
    const unsigned short port = second.port();
    // Continued with their tokens, as the page tries first, by a browser
    // that is not logged in.
    for (const json& joined : {anonymous, owned}) {
        Client back(port);
        back.send({{"type", "resume"}, {"game", joined["game"]}, {"token", joined["token"]}});
        ASSERT_EQ(back.nextEvent()["role"], "player") << joined.dump();
        EXPECT_FALSE(watchable(port, joined["game"])) << joined.dump();
    }
    second.stop(SIGTERM);
    fs::remove_all(data);
}

TEST(PlayersOnLoopback, ALogoutEndsEveryPageOfTheSession) {
    Server server;
    const unsigned short port = server.port();
    const std::string alice = loggedIn(port, "Alice");
    const std::string bob = loggedIn(port, "Bobby");
    Client idle(port, "", 0, alice);
    Client playing(port, "", 0, alice);
    ASSERT_EQ(played(playing, {{"type", "play"}})["type"], "joined");
    Client other(port, "", 0, bob);
    ASSERT_TRUE(other.connected());

    EXPECT_EQ(request(port, http::verb::post, "/api/logout", "", alice).result(), http::status::ok);
    for (Client* page : {&idle, &playing}) {
        const json told = page->nextEvent();
        EXPECT_EQ(told.value("message", ""), "you have logged out") << told.dump();
        for (int i = 0; i < 50 && page->connected(); ++i) page->next(std::chrono::milliseconds(100));
        EXPECT_FALSE(page->connected());
    }
    // Another session's page goes on, and starts its own games.
    EXPECT_EQ(played(other, {{"type", "play"}})["type"], "joined");
}

TEST(PlayersOnLoopback, OfTwoSessionCookiesTheValidOneCounts) {
    Server server;
    const unsigned short port = server.port();
    const std::string alice = loggedIn(port, "Alice");
    const std::string stale = "vimba_session=" + std::string(64, 'a');
    for (const std::string& cookie : {stale + "; " + alice, alice + "; " + stale}) {
        const auto me = request(port, http::verb::get, "/api/me", "", cookie);
        EXPECT_EQ(me.result(), http::status::ok) << cookie;
        Client page(port, "", 0, cookie);
        page.send({{"type", "play"}, {"board", "free"}});
        EXPECT_EQ(page.nextEvent()["type"], "joined") << cookie;
    }
    EXPECT_EQ(request(port, http::verb::get, "/api/me", "", stale + "; " + stale).result(), http::status::unauthorized);
    // A logout names both: the valid one ends.
    EXPECT_EQ(request(port, http::verb::post, "/api/logout", "", stale + "; " + alice).result(), http::status::ok);
    EXPECT_EQ(request(port, http::verb::get, "/api/me", "", alice).result(), http::status::unauthorized);
}

}  // namespace
