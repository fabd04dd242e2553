// The server's WebSocket sessions in memory: its listener on loopback, in the
// test's own event loop, and pages as WebSocket clients in the same loop,
// playing and watching the stand-in game. Nothing here waits but for what
// the server sends.
#include <gtest/gtest.h>

#include <boost/asio/connect.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "server/net/game_routes.hpp"
#include "server/net/listener.hpp"
#include "stand_in_games.hpp"

namespace {

namespace beast = boost::beast;
namespace websocket = beast::websocket;
using nlohmann::json;
using server::TerminalModel;
using stand_in::frameShown;

// A page: what it is sent shown on a terminal model, its events kept. It
// reads all the time unless paused, as a page in a hidden or slow tab would be.
struct Page : std::enable_shared_from_this<Page> {
    websocket::stream<beast::tcp_stream> ws;
    beast::flat_buffer buffer;
    TerminalModel shown{server::kGameRows, server::kGameColumns};
    std::size_t streamed = 0;
    std::vector<json> events;
    bool reading = false;
    bool paused = false;
    bool gone = false;  // the server closed it, or it failed
    bool sent = true;   // nothing being written

    explicit Page(boost::asio::io_context& io) : ws(io) {}

    void read() {
        if (reading || paused || gone) return;
        reading = true;
        ws.async_read(buffer, [self = shared_from_this()](const beast::error_code& ec, std::size_t) {
            self->reading = false;
            if (ec) {
                self->gone = true;
                return;
            }
            const auto data = self->buffer.cdata();
            const std::string message(static_cast<const char*>(data.data()), data.size());
            self->buffer.consume(self->buffer.size());
            if (self->ws.got_binary()) {
                self->streamed += message.size();
                self->shown.feed(message);
            } else {
                self->events.push_back(json::parse(message));
            }
            self->read();
        });
    }

    // The first event of `type` from the `from`th on, if one came.
    const json* event(const std::string& type, std::size_t from = 0) const {
        for (std::size_t i = from; i < events.size(); ++i)
            if (events[i].value("type", "") == type) return &events[i];
        return nullptr;
    }
};

struct WebSocketSessionTest : ::testing::Test {
    std::optional<stand_in::StandInGames> server;
    std::shared_ptr<server::Listener> listener;
    std::vector<std::shared_ptr<Page>> pages;

    void start(server::Limits limits = {}) {
        server.emplace(limits);
        listener = std::make_shared<server::Listener>(*server->net, server->routes,
                                                      boost::asio::ip::tcp::endpoint(
                                                          boost::asio::ip::make_address("127.0.0.1"), 0));
        listener->run();
    }
    // The pages hang up and the server's sessions end before the context
    // they count against goes.
    ~WebSocketSessionTest() override {
        if (!server) return;
        listener->stop();
        for (const auto& page : pages) {
            beast::error_code ignored;
            beast::get_lowest_layer(page->ws).socket().close(ignored);
        }
        EXPECT_TRUE(server->runUntil([this] {
            return server->net->connections.total() == 0 &&
                   std::none_of(pages.begin(), pages.end(), [](const auto& page) { return page->reading || !page->sent; });
        }));
    }

    // A page connected to the server's WebSocket, reading. A receive buffer
    // of `receiveBytes` (0: the system's) keeps what a stalled page holds small.
    std::shared_ptr<Page> connect(int receiveBytes = 0) {
        auto page = pages.emplace_back(std::make_shared<Page>(server->io));
        auto& socket = beast::get_lowest_layer(page->ws).socket();
        socket.open(boost::asio::ip::tcp::v4());
        if (receiveBytes > 0) socket.set_option(boost::asio::socket_base::receive_buffer_size(receiveBytes));
        bool done = false;
        beast::error_code failed;
        beast::get_lowest_layer(page->ws).async_connect(listener->endpoint(), [&](const beast::error_code& ec) {
            if (ec) {
                failed = ec;
                done = true;
                return;
            }
            page->ws.async_handshake("127.0.0.1", server::kWebSocketPath, [&](const beast::error_code& ec2) {
                failed = ec2;
                done = true;
            });
        });
        EXPECT_TRUE(server->runUntil([&] { return done; }));
        EXPECT_FALSE(failed) << failed.message();
        page->read();
        return page;
    }

    bool send(Page& page, const std::string& text, bool binary = false) {
        page.sent = false;
        page.ws.binary(binary);
        page.ws.async_write(boost::asio::buffer(text), [&page](const beast::error_code& ec, std::size_t) {
            page.sent = true;
            if (ec) page.gone = true;
        });
        return server->runUntil([&] { return page.sent; }) && !page.gone;
    }

    bool sendKeys(Page& page, const std::string& keys) {
        return send(page, json{{"type", "keys"}, {"data", keys}}.dump());
    }

    // The page's `type` event after its `from`th event, waited for.
    const json* awaitEvent(Page& page, const std::string& type, std::size_t from = 0) {
        server->runUntil([&] { return page.event(type, from) != nullptr || page.gone; });
        return page.event(type, from);
    }

    ::testing::AssertionResult awaitFrame(Page& page, int frame) {
        const bool shown = server->runUntil([&] { return frameShown(page.shown) >= frame || page.gone; });
        if (shown && !page.gone) return ::testing::AssertionSuccess();
        auto failure = ::testing::AssertionFailure();
        failure << "frame " << frame << " not shown: " << (page.gone ? "the page is gone" : "no more came")
                << "; row 25 \"" << page.shown.rowText(25) << "\" after " << page.streamed << " bytes; events:";
        for (const json& event : page.events) failure << " " << event.dump();
        return failure;
    }

    // A player's page with a new game, at its first frame; the game's id.
    std::string play(Page& page) {
        EXPECT_TRUE(send(page, R"({"type":"play"})"));
        const json* joined = awaitEvent(page, "joined");
        if (!joined) {
            ADD_FAILURE() << "no game joined";
            return {};
        }
        EXPECT_EQ(joined->value("role", ""), "player");
        EXPECT_FALSE(joined->value("token", "").empty());
        EXPECT_TRUE(awaitFrame(page, 0));
        return joined->value("game", "");
    }
};

void expectSamePicture(const TerminalModel& a, const TerminalModel& b) {
    for (int row = 1; row <= server::kGameRows; ++row)
        for (int col = 1; col <= server::kGameColumns; ++col)
            ASSERT_EQ(a.cell(row, col), b.cell(row, col)) << "at " << row << "," << col;
}

TEST_F(WebSocketSessionTest, APlayerPlaysASpectatorWatchesAndBothHearOfTheEnd) {
    start();
    const auto player = connect();
    const std::string id = play(*player);
    ASSERT_FALSE(id.empty());
    ASSERT_TRUE(sendKeys(*player, "x"));
    ASSERT_TRUE(awaitFrame(*player, 1));

    const auto spectator = connect();
    ASSERT_TRUE(send(*spectator, json{{"type", "watch"}, {"game", id}}.dump()));
    const json* joined = awaitEvent(*spectator, "joined");
    ASSERT_TRUE(joined);
    EXPECT_EQ(joined->value("role", ""), "spectator");
    EXPECT_FALSE(joined->contains("token")) << "a spectator never learns the player's token";
    ASSERT_TRUE(awaitFrame(*spectator, 1)) << "the picture as it stands comes first";
    ASSERT_NO_FATAL_FAILURE(expectSamePicture(player->shown, spectator->shown));

    // A spectator's keys go nowhere: once its next message is answered they
    // have been dealt with, and the player's next key is the game's second.
    ASSERT_TRUE(sendKeys(*spectator, "xx"));
    ASSERT_TRUE(send(*spectator, R"({"type":"play"})"));
    ASSERT_TRUE(awaitEvent(*spectator, "error"));
    ASSERT_TRUE(sendKeys(*player, "x"));
    ASSERT_TRUE(awaitFrame(*player, 2));
    ASSERT_TRUE(awaitFrame(*spectator, 2));
    EXPECT_EQ(frameShown(player->shown), 2);
    ASSERT_NO_FATAL_FAILURE(expectSamePicture(player->shown, spectator->shown));

    ASSERT_TRUE(sendKeys(*player, "q"));
    for (Page* page : {player.get(), spectator.get()}) {
        const json* ended = awaitEvent(*page, "ended");
        ASSERT_TRUE(ended);
        EXPECT_EQ(ended->value("game", ""), id);
        EXPECT_EQ(ended->value("state", ""), "finished") << "the stand-in leaves no recording to go on from";
    }
    // The pages stay open, and the game is no longer there to watch.
    const std::size_t had = spectator->events.size();
    ASSERT_TRUE(send(*spectator, json{{"type", "watch"}, {"game", id}}.dump()));
    const json* refused = awaitEvent(*spectator, "error", had);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->value("message", ""), "no such live game");
}

// A message the server does not take is answered with an error, and the
// page goes on: it can still play.
TEST_F(WebSocketSessionTest, RefusedMessagesAreAnsweredAndThePageGoesOn) {
    struct Case {
        const char* what;
        std::string message;
        bool binary;
        const char* answer;  // a part of the error's message
    };
    const Case cases[] = {
        {"not JSON", "{\"type\":", false, ""},
        {"no such type", R"({"type":"fly"})", false, ""},
        {"a binary message", "keys", true, "binary"},
        {"a game not live", R"({"type":"watch","game":"0123456789abcdef"})", false, "no such live game"},
        {"a ranked game without an account", R"({"type":"play","board":"daily"})", false, "log in"},
        {"a token of the wrong form", R"({"type":"resume","game":"0123456789abcdef","token":"x"})", false,
         "not the player"},
        {"a game that is not the page's",
         R"({"type":"resume","game":"0123456789abcdef","token":"0123456789abcdef0123456789abcdef"})", false,
         "no such game of yours"},
    };
    start();
    const auto page = connect();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t had = page->events.size();
        ASSERT_TRUE(send(*page, c.message, c.binary));
        const json* error = awaitEvent(*page, "error", had);
        ASSERT_TRUE(error);
        EXPECT_NE(error->value("message", "").find(c.answer), std::string::npos) << *error;
        EXPECT_EQ(page->event("joined"), nullptr);
    }
    const std::string id = play(*page);
    ASSERT_FALSE(id.empty());
    const std::size_t had = page->events.size();
    ASSERT_TRUE(send(*page, R"({"type":"play"})"));
    const json* again = awaitEvent(*page, "error", had);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->value("message", ""), "this page already shows a game");
}

// A spectator that stops reading holds neither the game nor its player: what
// waits for it is bounded, dropped when it grows too large, and made good by
// a fresh picture once it reads again.
TEST_F(WebSocketSessionTest, AStalledSpectatorIsBoundedAndCatchesUpWithAFreshPicture) {
    server::Limits limits;
    limits.sendQueueBytes = 32 * 1024;
    limits.socketSendBytes = 4096;
    start(limits);
    const auto player = connect();
    const std::string id = play(*player);
    ASSERT_FALSE(id.empty());
    const auto spectator = connect(4096);
    ASSERT_TRUE(send(*spectator, json{{"type", "watch"}, {"game", id}}.dump()));
    ASSERT_TRUE(awaitFrame(*spectator, 0));
    spectator->paused = true;

    // Each key draws the screen many times over: far more than the
    // spectator's queue and sockets hold.
    const std::size_t before = player->streamed;
    constexpr int kFrames = 8;
    for (int frame = 1; frame <= kFrames; ++frame) {
        ASSERT_TRUE(sendKeys(*player, "x"));
        ASSERT_TRUE(awaitFrame(*player, frame)) << "the player is not held by the spectator";
    }
    const std::size_t drawn = player->streamed - before;
    ASSERT_GT(drawn, 8 * limits.sendQueueBytes);

    const std::size_t spectatorBefore = spectator->streamed;
    spectator->paused = false;
    spectator->read();
    ASSERT_TRUE(awaitFrame(*spectator, kFrames));
    ASSERT_NO_FATAL_FAILURE(expectSamePicture(player->shown, spectator->shown));
    EXPECT_LT(spectator->streamed - spectatorBefore, drawn / 2);
    EXPECT_FALSE(spectator->gone) << "the game's bytes are dropped, never the page";
}

}  // namespace
