// A server's context in memory for its routes: a fresh data folder with
// the SQLite stores, the server's route table, requests made as a browser
// makes them.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/thread_pool.hpp>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>

#include "server/http/route_table.hpp"
#include "server/net/net_context.hpp"
#include "server/net/server_routes.hpp"
#include "server/net/static_files.hpp"
#include "server/players/daily_game.hpp"
#include "server/players/player_services.hpp"
#include "server/storage/recording_folder.hpp"
#include "server/play/play_context.hpp"
#include "server/storage/sqlite_game_store.hpp"
#include "server/storage/sqlite_player_store.hpp"

namespace players_test {

namespace fs = std::filesystem;
namespace http = boost::beast::http;

// Everything runs on the test's own thread except what the pool takes over. The loop `io` turns
// only inside answer(), so handlers posted to it wait until a test asks for an answer.
struct PlayersFixture {
    fs::path data;
    std::unique_ptr<server::SqliteGameStore> games;
    std::unique_ptr<server::RecordingFolder> recordings;
    std::unique_ptr<server::SqlitePlayerStore> store;
    std::unique_ptr<server::PlayerServices> players;
    boost::asio::io_context io;
    std::unique_ptr<server::PlayContext> play;
    std::unique_ptr<server::NetContext> net;
    server::StaticFiles files{WEB_DIR};
    server::RouteTable routes;
    // Stopped and joined before the loop it posts to goes.
    std::unique_ptr<boost::asio::thread_pool> pool = std::make_unique<boost::asio::thread_pool>(2);
    // The loop never runs out of work and stops, as a server's listening
    // loop never does.
    std::optional<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> busy{io.get_executor()};

    // The folder is named by process, test and `tag`. Two fixtures alive in the same test need
    // different tags, or the second would delete the first one's data.
    explicit PlayersFixture(server::AccountLimits limits = {}, const std::string& admin = "",
                            const std::string& tag = "")
        : data(fs::temp_directory_path() / ("vimba-players-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name() + tag)) {
        // A run that was killed may have left a folder under the same process number.
        fs::remove_all(data);
        fs::create_directories(data);
        // libsodium has to be initialised before its other functions are used, so this comes ahead
        // of the account services.
        EXPECT_TRUE(server::startSodium());
        games = std::make_unique<server::SqliteGameStore>(data / "vimba.db");
        recordings = std::make_unique<server::RecordingFolder>(data / "recordings");
        // Both stores open the same database file, games and players side by side.
        store = std::make_unique<server::SqlitePlayerStore>(data / "vimba.db");
        // The daily key is a fixed run of 'k', so a given day's clock comes out the same in each
        // run of the tests.
        players = std::make_unique<server::PlayerServices>(server::PlayerServices{
            *store, server::Accounts(*store, server::interactiveCost(), limits), admin, {},
            std::string(server::kDailyKeyBytes, 'k')});
        play.reset(new server::PlayContext{{}, *games, *recordings, io, {}, false, {}, pool->get_executor()});
        play->launcher = pool->get_executor();
        net.reset(new server::NetContext{*play, *players, server::ConnectionCounter(32)});
        // Comes last, as the routes are built on the finished net context, which in turn is given
        // `play` and `players`.
        routes = server::serverRoutes(*net, files);
    }
    // The order matters. Destroying the pool joins its threads, so no task is still at work on the
    // stores or services when they go. The rest follows in reverse order of construction, users
    // before what they use.
    ~PlayersFixture() {
        busy.reset();
        pool.reset();
        net.reset();
        play.reset();
        players.reset();
        store.reset();
        games.reset();
        // Only after both stores are gone, so that the database file is no longer open when its
        // folder is removed.
        fs::remove_all(data);
    }

    static server::Request request(http::verb method, const std::string& target, const std::string& body = "",
                                   const std::string& cookie = "") {
        // 11 is Beast's way of writing HTTP/1.1.
        server::Request r{method, target, 11};
        r.set(http::field::host, "127.0.0.1:8080");
        r.set(http::field::content_type, "application/json");
        if (!cookie.empty()) r.set(http::field::cookie, cookie);
        r.body() = body;
        // Sets Content-Length from the body, so it must follow the line that fills it.
        r.prepare_payload();
        return r;
    }

    // No socket is involved: the request goes straight to the route table, with `address` given as
    // the caller's.
    server::Response send(http::verb method, const std::string& target, const std::string& body = "",
                          const std::string& cookie = "", const std::string& address = "127.0.0.1") {
        return answer(request(method, target, body, cookie), address);
    }

    // As the server answers `r`: at once, or (a registration, a login, the
    // hall of fame) once the pool has done its part.
    server::Response answer(const server::Request& r, const std::string& address = "127.0.0.1") {
        std::optional<server::Response> later;
        // The callback may run before respond() returns, and the loop below is then skipped.
        routes.respond(r, address, [&later](server::Response answer) { later = std::move(answer); });
        while (!later)
            if (io.run_one_for(std::chrono::seconds(60)) == 0) throw std::logic_error("no answer came");
        return *later;
    }
};

// "vimba_session=TOKEN" from a Set-Cookie answer.
inline std::string cookieOf(const server::Response& r) {
    // "vimba_session=T; Path=/" gives "vimba_session=T", ready to be sent back as a Cookie header.
    // Without a ';' the whole value is kept, and without the header the result is empty.
    const std::string set(r[http::field::set_cookie]);
    return set.substr(0, set.find(';'));
}

}  // namespace players_test
