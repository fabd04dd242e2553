// vimba-client in tmux against a running server: it lists the live games,
// watches one that a browser's connection plays and shows the same cells,
// plays a game of its own, continues it after a hang-up and a server
// restart, ends a run after a yes, and gives the terminal back on Esc, on
// SIGHUP and when the server goes away.
#include <gtest/gtest.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <nlohmann/json.hpp>

#include <csignal>
#include <optional>
#include <sstream>
#include <thread>

#include "server/client/remote_screen.hpp"
#include "server/wire/terminal_model.hpp"
#include "server_run.hpp"
#include "server_process.hpp"
#include "tests/terminal/harness.hpp"

namespace {

namespace fs = std::filesystem;
namespace net = boost::asio;
namespace beast = boost::beast;
using namespace std::chrono_literals;
using namespace terminal_test;
using nlohmann::json;

using server_test::Server;

std::string urlOf(const Server& server) { return "http://127.0.0.1:" + std::to_string(server.port()); }

// A browser's connection playing a game: what it is sent goes into a
// terminal model, as into the page's terminal.
class BrowserPlayer {
public:
    explicit BrowserPlayer(const Server& server) : ws_(io_), model_(25, 80) {
        net::connect(ws_.next_layer(), net::ip::tcp::resolver(io_).resolve("127.0.0.1", std::to_string(server.port())));
        ws_.handshake("127.0.0.1:" + std::to_string(server.port()), "/ws");
        send({{"type", "play"}});
        read();
        while (game_.empty() && io_.run_one_for(5s) > 0) {
        }
    }
    void send(const json& message) { ws_.write(net::buffer(message.dump())); }
    void type(const std::string& keys) {
        for (const char c : keys) {
            send({{"type", "keys"}, {"data", std::string(1, c)}});
            settle(150ms);
        }
    }
    void settle(std::chrono::milliseconds time) {
        io_.restart();
        io_.run_for(time);
    }
    const std::string& game() const { return game_; }
    const server::TerminalModel& model() const { return model_; }

private:
    void read() {
        ws_.async_read(buffer_, [this](const beast::error_code& ec, std::size_t) {
            if (ec) return;
            const auto data = buffer_.cdata();
            const std::string_view bytes(static_cast<const char*>(data.data()), data.size());
            if (ws_.got_binary()) {
                model_.feed(bytes);
            } else if (const json event = json::parse(bytes, nullptr, false); event.value("type", "") == "joined") {
                game_ = event.value("game", "");
            }
            buffer_.consume(buffer_.size());
            read();
        });
    }

    net::io_context io_;
    beast::websocket::stream<net::ip::tcp::socket> ws_;
    beast::flat_buffer buffer_;
    server::TerminalModel model_;
    std::string game_;
};

// One HTTP request to the server; the answer's body.
std::string ask(const Server& server, beast::http::verb method, const std::string& target, const std::string& body = "") {
    net::io_context io;
    net::ip::tcp::socket socket(io);
    net::connect(socket, net::ip::tcp::resolver(io).resolve("127.0.0.1", std::to_string(server.port())));
    beast::http::request<beast::http::string_body> request{method, target, 11};
    request.set(beast::http::field::host, "127.0.0.1:" + std::to_string(server.port()));
    request.body() = body;
    request.prepare_payload();
    beast::http::write(socket, request);
    beast::flat_buffer buffer;
    beast::http::response<beast::http::string_body> response;
    beast::http::read(socket, buffer, response);
    return response.body();
}

con::Screen screenOf(const server::TerminalModel& model) {
    con::Screen screen;
    client::copyPicture(model, screen);
    return screen;
}

// Rows 1 to 24, all a window of 24 rows shows; the terminal's default
// colours are the PC's grey on black.
bool showsModel(const TmuxPane& pane, const server::TerminalModel& model, std::string& why) {
    const con::Screen screen = screenOf(model);
    const PaneGrid grid = pane.capture();
    for (int row = 1; row <= 24; ++row)
        for (int col = 1; col <= 80; ++col) {
            const auto r = static_cast<std::size_t>(row - 1), c = static_cast<std::size_t>(col - 1);
            // capture-pane leaves out erased cells at the end of a line.
            PaneCell got = r < grid.size() && c < grid[r].size() ? grid[r][c] : PaneCell{};
            if (got.fg < 0) got.fg = 7;
            if (got.bg < 0) got.bg = 0;
            if (!looksSame(got, expectedCell(screen, row, col))) {
                why = "at " + std::to_string(row) + "," + std::to_string(col) + ": '" + got.glyph + "' " +
                      std::to_string(got.fg) + "/" + std::to_string(got.bg);
                return false;
            }
        }
    return true;
}

const std::string kClient = VIMBA_CLIENT_PROGRAM;

TEST(TerminalClient, ListsAndWatchesABrowsersGameCellForCell) {
    Scratch s;
    Server server(s.dir / "data");
    BrowserPlayer player(server);
    ASSERT_FALSE(player.game().empty());
    player.type("1Leo\r21");

    TmuxPane pane(80, 24, recordingScript(s, kClient + " " + urlOf(server)));
    ASSERT_TRUE(TmuxPane::waitFor([&] { return pane.text().find("a)  ") != std::string::npos; })) << pane.text();
    EXPECT_NE(pane.text().find("watching 0"), std::string::npos) << pane.text();
    pane.sendKeys({"a"});
    std::string why;
    EXPECT_TRUE(TmuxPane::waitFor([&] { return showsModel(pane, player.model(), why); })) << why << "\n" << pane.text();
    // The stream goes on: the player's next moves show as they show in the page.
    player.type("66");
    EXPECT_TRUE(TmuxPane::waitFor([&] { return showsModel(pane, player.model(), why); })) << why << "\n" << pane.text();
    // Too small a window: the notice; large enough again: the same picture.
    pane.resize(70, 20);
    EXPECT_TRUE(TmuxPane::waitFor([&] { return pane.text().find("80") != std::string::npos &&
                                              pane.text().find("Leo") == std::string::npos; })) << pane.text();
    pane.resize(80, 24);
    EXPECT_TRUE(TmuxPane::waitFor([&] { return showsModel(pane, player.model(), why); })) << why << "\n" << pane.text();
    // Esc while watching goes back to the list; Esc there leaves.
    pane.sendKeys({"Escape"});
    EXPECT_TRUE(TmuxPane::waitFor([&] { return pane.text().find("Live games:") != std::string::npos; })) << pane.text();
    pane.sendKeys({"Escape"});
    EXPECT_EQ(exitStatus(s), 0);
    EXPECT_EQ(slurp(s.dir / "before"), slurp(s.dir / "after"));
    EXPECT_TRUE(pane.cursor().shown);
}

// From the title to the first turn: Leo, a human fighter. Each screen is
// answered once it shows, not after a fixed pause that a loaded machine can
// outlast. False when a screen never comes.
bool makeCharacter(TmuxPane& pane) {
    const auto shows = [&](const char* text) {
        return TmuxPane::waitFor([&] { return pane.text().find(text) != std::string::npos; });
    };
    if (!shows("1=")) return false;
    pane.sendKeys({"1"});
    if (!shows("NIMI:")) return false;
    pane.sendKeys({"L", "e", "o", "Enter"});
    if (!shows("Rotu")) return false;
    pane.sendKeys({"2"});
    if (!shows("Ammattisi")) return false;
    pane.sendKeys({"1"});
    return shows("Taistelija");
}

TEST(TerminalClient, PlaysAndGivesTheTerminalBackOnEveryWayOut) {
    enum class Way { esc, hangup, serverGone };
    for (const Way way : {Way::esc, Way::hangup, Way::serverGone}) {
        SCOPED_TRACE(static_cast<int>(way));
        Scratch s;
        Server server(s.dir / "data");
        TmuxPane pane(80, 24, recordingScript(s, kClient + " --play " + urlOf(server)));
        ASSERT_TRUE(makeCharacter(pane)) << pane.text();
        switch (way) {
            case Way::esc:
                pane.sendKeys({"Escape"});
                EXPECT_EQ(exitStatus(s), 0);
                break;
            case Way::hangup:
                kill(programPid(s), SIGHUP);
                EXPECT_EQ(exitStatus(s), 128 + SIGHUP);
                break;
            case Way::serverGone:
                server.stop(SIGKILL);
                EXPECT_EQ(exitStatus(s), 1);
                EXPECT_NE(slurp(s.dir / "stderr").find("the server closed the connection"), std::string::npos)
                    << slurp(s.dir / "stderr");
                break;
        }
        EXPECT_EQ(slurp(s.dir / "before"), slurp(s.dir / "after"));
        EXPECT_TRUE(pane.cursor().shown);
    }
}

// A server that takes the connection and never answers, at each call the
// client makes (the list's page, the login, a game's handshake): the client
// gives up on it after its few seconds with a line that says so, or leaves
// at once on Esc or Ctrl-C while it waits; the terminal is given back each
// way.
TEST(TerminalClient, EndsWhenTheServerTakesTheConnectionAndNeverAnswers) {
    enum class Way { waited, esc, ctrlC };
    const struct {
        const char* options;  // before the address
        Way way;
    } cases[] = {
        {"--play", Way::waited}, {"--play", Way::esc}, {"--play", Way::ctrlC},
        {"", Way::waited},       {"", Way::esc},       {"--name ann", Way::waited},
        {"--name ann", Way::ctrlC},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.options) + " " + std::to_string(static_cast<int>(c.way)));
        Scratch s;
        net::io_context io;
        net::ip::tcp::acceptor listener(io, {net::ip::make_address("127.0.0.1"), 0});
        const std::string url = "http://127.0.0.1:" + std::to_string(listener.local_endpoint().port());
        TmuxPane pane(80, 24, recordingScript(s, kClient + " " + c.options + " " + url));
        if (std::string_view(c.options).starts_with("--name")) {
            ASSERT_TRUE(TmuxPane::waitFor([&] { return pane.text().find("Password for ann:") != std::string::npos; }))
                << pane.text();
            pane.sendKeys({"p", "w", "Enter"});
        }
        // Taken and held unanswered: the client now waits for the answer.
        net::ip::tcp::socket held(io);
        listener.async_accept(held, [](const beast::error_code&) {});
        io.run_for(60s);
        ASSERT_TRUE(held.is_open());
        switch (c.way) {
            case Way::waited:
                EXPECT_EQ(exitStatus(s), 1);
                EXPECT_NE(slurp(s.dir / "stderr").find("did not answer within 5 seconds"), std::string::npos)
                    << slurp(s.dir / "stderr");
                break;
            case Way::esc:
                pane.sendKeys({"Escape"});
                EXPECT_EQ(exitStatus(s), 0);
                break;
            case Way::ctrlC:
                pane.sendKeys({"C-c"});
                EXPECT_EQ(exitStatus(s), 128 + SIGINT);
                break;
        }
        EXPECT_EQ(slurp(s.dir / "before"), slurp(s.dir / "after"));
        EXPECT_TRUE(pane.cursor().shown);
    }
}

// Every cell of two captures of the pane alike.
bool samePane(const PaneGrid& a, const PaneGrid& b, std::string& why) {
    for (std::size_t r = 0; r < std::max(a.size(), b.size()); ++r)
        for (std::size_t c = 0; c < 80; ++c) {
            const PaneCell x = r < a.size() && c < a[r].size() ? a[r][c] : PaneCell{};
            const PaneCell y = r < b.size() && c < b[r].size() ? b[r][c] : PaneCell{};
            if (!looksSame(x, y)) {
                why = "at " + std::to_string(r + 1) + "," + std::to_string(c + 1) + ": '" + x.glyph + "' then '" +
                      y.glyph + "'";
                return false;
            }
        }
    return true;
}

// The game's own rows, as the picture the client shows settles after `keys`.
PaneGrid settledGame(const TmuxPane& pane) {
    PaneGrid last = pane.capture();
    std::string why;
    TmuxPane::waitFor([&] {
        std::this_thread::sleep_for(200ms);
        const PaneGrid now = pane.capture();
        const bool same = samePane(last, now, why);
        last = now;
        return same && pane.text().find("Taistelija") != std::string::npos;
    });
    return last;
}

// A game the client plays goes on after any way the client or the server
// goes: killed by a hang-up, the client started again lists the game (its
// token kept under XDG_STATE_HOME) and continues it with the same picture;
// after a server restart it says how to go on, and that command continues
// it with the same picture; the run ends only when ended, after a yes.
TEST(TerminalClient, AGameGoesOnAfterAHangUpAndAServerRestart) {
    Scratch s, second, third;
    const fs::path data = s.dir / "data";
    std::optional<Server> server(std::in_place, data);
    const std::string state = "XDG_STATE_HOME=" + (s.dir / "state").string();
    PaneGrid before;
    {
        TmuxPane pane(80, 24, recordingScript(s, kClient + " " + urlOf(*server)));
        ASSERT_TRUE(TmuxPane::waitFor([&] { return pane.text().find("+: a new game") != std::string::npos; }))
            << pane.text();
        pane.sendKeys({"+"});
        ASSERT_TRUE(makeCharacter(pane)) << pane.text();
        pane.sendKeys({"6"});
        before = settledGame(pane);
        kill(programPid(s), SIGHUP);
        EXPECT_EQ(exitStatus(s), 128 + SIGHUP);
    }
    const fs::path kept = s.dir / "state" / "vimba-client" / "games";
    ASSERT_TRUE(fs::exists(kept));
    EXPECT_EQ(fs::status(kept).permissions() & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
    std::string game;
    {
        std::istringstream line(slurp(kept));
        std::string at, token;
        line >> at >> game >> token;
    }
    ASSERT_EQ(game.size(), 16u) << slurp(kept);
    std::string why;
    {
        TmuxPane pane(80, 24, recordingScript(second, kClient + " " + urlOf(*server), state));
        ASSERT_TRUE(TmuxPane::waitFor([&] { return pane.text().find("1)  Leo") != std::string::npos; })) << pane.text();
        pane.sendKeys({"1"});
        EXPECT_TRUE(samePane(before, settledGame(pane), why)) << why << "\n" << pane.text();
        pane.sendKeys({"4"});
        before = settledGame(pane);
        // The server goes away in the middle of the game, and comes back.
        const unsigned short port = server->port();
        server.reset();
        EXPECT_EQ(exitStatus(second), 1);
        const std::string said = slurp(second.dir / "stderr");
        EXPECT_TRUE(said.starts_with("vimba-client: the server")) << said;
        EXPECT_NE(said.find("To go on: vimba-client " + urlOf(*server) + " --continue " + game), std::string::npos) << said;
        server.emplace(data, std::vector<std::string>{"--listen", "127.0.0.1:" + std::to_string(port)});
    }
    TmuxPane pane(80, 24, recordingScript(third, kClient + " " + urlOf(*server) + " --continue " + game, state));
    EXPECT_TRUE(samePane(before, settledGame(pane), why)) << why << "\n" << pane.text();
    // Esc pauses it; the client ends, saying how to go on.
    pane.sendKeys({"Escape"});
    EXPECT_EQ(exitStatus(third), 0);
    EXPECT_NE(slurp(third.dir / "stderr").find("paused on the server. To go on: vimba-client " + urlOf(*server) +
                                               " --continue " + game),
              std::string::npos)
        << slurp(third.dir / "stderr");
    EXPECT_EQ(slurp(third.dir / "before"), slurp(third.dir / "after"));

    // In the list, x ends a run: not without a yes, then for good.
    Scratch fourth;
    TmuxPane list(80, 24, recordingScript(fourth, kClient + " " + urlOf(*server), state));
    ASSERT_TRUE(TmuxPane::waitFor([&] { return list.text().find("1)  Leo") != std::string::npos; })) << list.text();
    list.sendKeys({"x", "1"});
    ASSERT_TRUE(TmuxPane::waitFor([&] { return list.text().find("for good? y/n") != std::string::npos; })) << list.text();
    list.sendKeys({"n"});
    ASSERT_TRUE(TmuxPane::waitFor([&] { return list.text().find("The run goes on.") != std::string::npos; }))
        << list.text();
    EXPECT_NE(list.text().find("1)  Leo"), std::string::npos) << list.text();
    list.sendKeys({"x", "1"});
    ASSERT_TRUE(TmuxPane::waitFor([&] { return list.text().find("for good? y/n") != std::string::npos; })) << list.text();
    list.sendKeys({"y"});
    ASSERT_TRUE(TmuxPane::waitFor([&] { return list.text().find("No games of yours") != std::string::npos; }))
        << list.text();
    list.sendKeys({"Escape"});
    EXPECT_EQ(exitStatus(fourth), 0);
    const json lobby = json::parse(ask(*server, beast::http::verb::get, "/api/games"));
    ASSERT_EQ(lobby["finished"].size(), 1u) << lobby.dump();
    EXPECT_EQ(lobby["finished"][0]["outcome"], "ended");
    EXPECT_EQ(slurp(kept).find(game), std::string::npos) << "an ended game's token is forgotten";
}

// With a name, the client logs in (the password typed as stars) and its
// game is the account's, ranked; a wrong password ends it with the reason.
TEST(TerminalClient, LogsInAndPlaysTheDailyGameOfTheAccount) {
    Scratch s;
    Server server(s.dir / "data");
    ask(server, beast::http::verb::post, "/api/register", R"({"name":"Alice","password":"kalakukko-42"})");
    {
        Scratch wrong;
        TmuxPane pane(80, 24, recordingScript(wrong, kClient + " --name Alice --daily " + urlOf(server)));
        ASSERT_TRUE(TmuxPane::waitFor([&] { return pane.text().find("Password for Alice:") != std::string::npos; }))
            << pane.text();
        pane.sendLiteral("guessing");
        pane.sendKeys({"Enter"});
        EXPECT_EQ(exitStatus(wrong), 1);
        EXPECT_NE(slurp(wrong.dir / "stderr").find("wrong name or password"), std::string::npos);
        EXPECT_EQ(slurp(wrong.dir / "before"), slurp(wrong.dir / "after"));
    }
    TmuxPane pane(80, 24, recordingScript(s, kClient + " --name Alice --daily " + urlOf(server)));
    ASSERT_TRUE(TmuxPane::waitFor([&] { return pane.text().find("Password for Alice:") != std::string::npos; }))
        << pane.text();
    pane.sendLiteral("kalakukko-42");
    EXPECT_TRUE(TmuxPane::waitFor([&] { return pane.text().find("************") != std::string::npos; }))
        << pane.text();
    EXPECT_EQ(pane.text().find("kalakukko"), std::string::npos);
    pane.sendKeys({"Enter"});
    ASSERT_TRUE(makeCharacter(pane)) << pane.text();
    pane.sendKeys({"Escape"});
    EXPECT_EQ(exitStatus(s), 0);
    // Esc paused the day's run: not ranked, and not spent.
    const json board = json::parse(ask(server, beast::http::verb::get, "/api/hall?board=daily"));
    EXPECT_TRUE(board["entries"].empty()) << board.dump();
    // Until the day is over the run is its player's alone: not in the lobby.
    const json lobby = json::parse(ask(server, beast::http::verb::get, "/api/games"));
    EXPECT_TRUE(lobby["resumable"].empty()) << lobby.dump();
    const auto in = server_test::request(server.port(), beast::http::verb::post, "/api/login",
                                         R"({"name":"Alice","password":"kalakukko-42"})");
    const std::string cookie(in[beast::http::field::set_cookie]);
    const json mine = json::parse(
        server_test::request(server.port(), beast::http::verb::get, "/api/me/games", "", cookie.substr(0, cookie.find(';')))
            .body());
    ASSERT_EQ(mine["games"].size(), 1u) << mine.dump();
    EXPECT_EQ(mine["games"][0]["state"], "resumable");
    EXPECT_EQ(mine["games"][0]["board"], "daily");
}

}  // namespace
