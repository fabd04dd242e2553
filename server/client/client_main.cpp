// vimba-client: the game server from a terminal. It lists the server's live
// games, then watches one or plays, through the same WebSocket as the page.
// The game's picture goes into a terminal model and from there into the
// console's screen, so the local terminal shows it by the programs' own
// rules (24 rows enough, the notice in a small window, a resize redrawn) and
// is given back on every way out: Esc, a signal, the server going away.
#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <nlohmann/json.hpp>

#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "console/console.hpp"
#include "console/keys.hpp"
#include "remote_screen.hpp"
#include "server/wire/terminal_model.hpp"
#include "system/input_wait.hpp"
#include "system/run_on_terminal.hpp"

namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using net::ip::tcp;
using nlohmann::json;

constexpr std::string_view kUsage =
    "usage: vimba-client http://HOST:PORT [--name NAME] [--watch GAME | --play | --daily] | --help";
constexpr std::size_t kListed = 20;

struct Address {
    std::string host;
    std::string port;
};

std::optional<Address> parseUrl(std::string_view url) {
    if (!url.starts_with("http://")) return std::nullopt;
    url.remove_prefix(7);
    if (const auto slash = url.find('/'); slash != std::string_view::npos) url = url.substr(0, slash);
    const auto colon = url.rfind(':');
    if (colon == std::string_view::npos || colon == 0 || colon + 1 == url.size()) return Address{std::string(url), "80"};
    return Address{std::string(url.substr(0, colon)), std::string(url.substr(colon + 1))};
}

json liveGames(const Address& at) {
    net::io_context io;
    tcp::socket socket(io);
    net::connect(socket, tcp::resolver(io).resolve(at.host, at.port));
    http::request<http::empty_body> request{http::verb::get, "/api/games", 11};
    request.set(http::field::host, at.host + ":" + at.port);
    http::write(socket, request);
    beast::flat_buffer buffer;
    http::response<http::string_body> response;
    http::read(socket, buffer, response);
    const json games = json::parse(response.body(), nullptr, false);
    return games.is_object() && games.contains("live") ? games["live"] : json::array();
}

std::string field(const json& game, const char* name) {
    const auto it = game.find(name);
    if (it == game.end()) return "";
    return it->is_string() ? it->get<std::string>() : it->dump();
}

// The password typed at a prompt, shown as stars; Esc leaves.
std::string askPassword(con::Console& console, const std::string& name) {
    console.setColor(7, 0);
    console.clearScreen();
    console.printText("Password for " + name + ":");
    std::string password;
    for (;;) {
        const std::string key = console.readKey();
        if (key == con::keys::esc) console.endProgram();
        if (key == con::keys::enter) return password;
        if (key == con::keys::backspace && !password.empty()) {
            password.pop_back();
            console.locate(2, static_cast<int>(password.size()) + 1);
            console.printText(" ");
        } else if (key.size() == 1 && static_cast<unsigned char>(key[0]) >= ' ' && password.size() < 256) {
            password += key;
            console.locate(2, static_cast<int>(password.size()));
            console.printText("*");
        }
    }
}

// Logs in; the session cookie for the WebSocket.
std::string logIn(const Address& at, const std::string& name, std::string password) {
    net::io_context io;
    tcp::socket socket(io);
    net::connect(socket, tcp::resolver(io).resolve(at.host, at.port));
    http::request<http::string_body> request{http::verb::post, "/api/login", 11};
    request.set(http::field::host, at.host + ":" + at.port);
    request.set(http::field::content_type, "application/json");
    request.body() = json{{"name", name}, {"password", password}}.dump();
    std::fill(password.begin(), password.end(), '\0');
    request.prepare_payload();
    http::write(socket, request);
    std::fill(request.body().begin(), request.body().end(), '\0');
    beast::flat_buffer buffer;
    http::response<http::string_body> response;
    http::read(socket, buffer, response);
    const std::string cookie(response[http::field::set_cookie]);
    if (response.result() != http::status::ok || cookie.empty()) {
        const json answer = json::parse(response.body(), nullptr, false);
        throw con::ProgramFailed{"vimba-client: " + (answer.is_object() ? answer.value("error", std::string("refused"))
                                                                          : std::string("refused"))};
    }
    return cookie.substr(0, cookie.find(';'));
}

// The list of live games; the game chosen, or "" for a new one.
std::string chooseGame(con::Console& console, const Address& at) {
    for (;;) {
        const json live = liveGames(at);
        console.setColor(7, 0);
        console.clearScreen();
        console.setColor(15, 1);
        console.printText(" vimba: " + at.host + ":" + at.port + " ");
        console.setColor(7, 0);
        console.printText("");
        std::vector<std::string> ids;
        for (const json& g : live) {
            if (ids.size() == kListed) break;
            if (g.value("watchable", true) == false) continue;
            const char letter = static_cast<char>('a' + ids.size());
            const std::string who = g.contains("player") ? field(g, "player") : field(g, "name");
            console.printText(std::string(1, letter) + ")  " + who + "  " + field(g, "race") + " " +
                              field(g, "profession") + "  level " + field(g, "level") + "  turn " + field(g, "turn") +
                              "  watching " + field(g, "spectators"));
            ids.push_back(field(g, "id"));
        }
        if (ids.empty()) console.printText("No live games.");
        console.printText("");
        console.printText("a-t: watch   +: a new game   Space: again   Esc: leave");
        for (;;) {
            const std::string key = console.readKey();
            if (key == con::keys::esc) console.endProgram();
            if (key == "+") return "";
            if (key == " ") break;
            if (key.size() == 1 && key[0] >= 'a' && static_cast<std::size_t>(key[0] - 'a') < ids.size())
                return ids[static_cast<std::size_t>(key[0] - 'a')];
        }
    }
}

class Session {
public:
    Session(con::Terminal& terminal, const Address& at, const std::string& cookie)
        : terminal_(terminal), ws_(io_), model_(25, 80) {
        wait_ = dynamic_cast<con::InputWait*>(&terminal);
        if (!wait_) throw con::ProgramFailed{"vimba-client: this terminal cannot wait for the server"};
        net::connect(ws_.next_layer(), tcp::resolver(io_).resolve(at.host, at.port));
        if (!cookie.empty())
            ws_.set_option(websocket::stream_base::decorator(
                [cookie](websocket::request_type& r) { r.set(http::field::cookie, cookie); }));
        ws_.handshake(at.host + ":" + at.port, "/ws");
    }

    void run(const json& first, bool player) {
        send(first);
        read();
        for (;;) {
            io_.poll();
            io_.restart();
            if (failed_) throw con::ProgramFailed{"vimba-client: the server closed the connection"};
            if (changed_) {
                client::copyPicture(model_, screen_);
                terminal_.present(screen_, model_.cursorVisible());
                changed_ = false;
            }
            if (ended_) {
                terminal_.showLastPicture(screen_);
                throw con::ProgramEnded{};
            }
            for (std::string key; !(key = terminal_.takeQueuedKey()).empty();) {
                // A spectator's Esc leaves; the player's goes to the game.
                if (!player || !joined_) {
                    if (key == con::keys::esc) {
                        terminal_.showLastPicture(screen_);
                        throw con::ProgramEnded{};
                    }
                    continue;
                }
                if (const std::string bytes = client::keyBytes(key); !bytes.empty()) send({{"type", "keys"}, {"data", bytes}});
            }
            wait_->blockForInput(ws_.next_layer().native_handle());
        }
    }

private:
    void send(const json& message) {
        ws_.text(true);
        ws_.write(net::buffer(message.dump()));
    }

    void read() {
        ws_.async_read(buffer_, [this](const beast::error_code& ec, std::size_t) {
            if (ec) {
                failed_ = !ended_;
                return;
            }
            const auto data = buffer_.cdata();
            const std::string_view bytes(static_cast<const char*>(data.data()), data.size());
            if (ws_.got_binary()) {
                model_.feed(bytes);
                changed_ = true;
            } else {
                const json event = json::parse(bytes, nullptr, false);
                const std::string type = event.is_object() ? event.value("type", "") : "";
                if (type == "joined") joined_ = true;
                if (type == "ended") ended_ = true;
                if (type == "error" && !joined_) {
                    throw con::ProgramFailed{"vimba-client: " + event.value("message", std::string("refused"))};
                }
            }
            buffer_.consume(buffer_.size());
            if (!ended_) read();
        });
    }

    con::Terminal& terminal_;
    con::InputWait* wait_ = nullptr;
    net::io_context io_;
    websocket::stream<tcp::socket> ws_;
    beast::flat_buffer buffer_;
    server::TerminalModel model_;
    con::Screen screen_;
    bool changed_ = false;
    bool joined_ = false;
    bool ended_ = false;
    bool failed_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    std::optional<Address> at;
    std::string watch, name;
    bool play = false, daily = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--help" || args[i] == "-h") {
            std::cout << "vimba-client: watch or play the live games of a vimba server in this terminal.\n"
                      << kUsage << '\n';
            return 0;
        }
        if (args[i] == "--watch" && i + 1 < args.size()) {
            watch = args[++i];
        } else if (args[i] == "--play") {
            play = true;
        } else if (args[i] == "--daily") {
            play = daily = true;
        } else if (args[i] == "--name" && i + 1 < args.size()) {
            name = args[++i];
        } else if (!at && (at = parseUrl(args[i]))) {
        } else {
            std::cerr << "vimba-client: unknown argument: " << args[i] << '\n' << kUsage << '\n';
            return 2;
        }
    }
    if (!at) {
        std::cerr << kUsage << '\n';
        return 2;
    }
    return con::runOnTerminal("vimba-client", [&](con::Terminal& terminal) {
        try {
            con::Console console(terminal);
            // Logged in, the games played are the account's: ranked, and
            // continued from anywhere.
            const std::string cookie = name.empty() ? std::string() : logIn(*at, name, askPassword(console, name));
            std::string game = watch;
            if (game.empty() && !play) game = chooseGame(console, *at);
            Session session(terminal, *at, cookie);
            json first = {{"type", "play"}};
            if (daily) first["board"] = "daily";
            if (game.empty()) session.run(first, true);
            else session.run({{"type", "watch"}, {"game", game}}, false);
        } catch (const boost::system::system_error& e) {
            throw con::ProgramFailed{std::string("vimba-client: the server: ") + e.what()};
        }
    });
}
