// WebSocket clients that read the real server (server_process.hpp) as a
// page does, and the picture they draw.
#pragma once

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/wire/terminal_model.hpp"
#include "server_process.hpp"

namespace loopback {

using server_test::Server;

// How long a test waits for what it expects before it gives up: only a net
// against a hang, far beyond what a loaded machine takes. Tests wait for
// what they expect to see, never for a length of time.
inline constexpr std::chrono::seconds kPatience{60};

struct Message {
    bool binary = false;
    std::string bytes;
};

// One page's connection. A read waits at most its timeout and stays
// pending after it, so that nothing is lost between calls.
class Client {
public:
    // `receiveBuffer`: the socket's receive buffer in bytes (0: the system's);
    // `cookie`: the Cookie header of the upgrade, as a logged-in page sends it.
    explicit Client(unsigned short port, const std::string& origin = "", int receiveBuffer = 0,
                    const std::string& cookie = "");
    bool connected() const { return !ec_; }
    // The server's answer to the upgrade request (its refusal, when not connected).
    const boost::beast::websocket::response_type& answer() const { return answer_; }
    void send(const nlohmann::json& message) { sendRaw(message.dump()); }
    void sendRaw(const std::string& text, bool binary = false);
    std::optional<Message> next(std::chrono::milliseconds timeout = std::chrono::seconds(5));
    // The next event, feeding the bytes before it into `model`; null when
    // none comes within kPatience.
    nlohmann::json nextEvent(server::TerminalModel* model = nullptr);
    // Feeds the bytes that come into `model`, passing events (tones) by,
    // until `done` holds; false when it does not within `patience` or the
    // connection ends. `bytes` adds up what was fed.
    bool feedUntil(server::TerminalModel& model, const std::function<bool()>& done, std::size_t* bytes = nullptr,
                   std::chrono::seconds patience = kPatience);
    // feedUntil, and then the rest of the game's answer: what comes until
    // `quiet` passes without a message.
    bool feedUntilSettled(server::TerminalModel& model, const std::function<bool()>& done,
                          std::chrono::milliseconds quiet = std::chrono::milliseconds(300)) {
        if (!feedUntil(model, done)) return false;
        drain(model, quiet);
        return true;
    }
    // Feeds everything that comes until `quiet` passes without a message;
    // returns the number of bytes fed.
    std::size_t drain(server::TerminalModel& model, std::chrono::milliseconds quiet = std::chrono::milliseconds(300));
    void close() { ws_.next_layer().close(); }

private:
    boost::asio::io_context io_;
    boost::beast::websocket::stream<boost::asio::ip::tcp::socket> ws_;
    boost::beast::websocket::response_type answer_;
    boost::beast::flat_buffer buffer_;
    boost::beast::error_code ec_;
    bool reading_ = false;
    bool done_ = false;
};

boost::beast::http::response<boost::beast::http::string_body> get(unsigned short port, const std::string& target);

// Whether some row of `model` holds `text`.
bool shows(const server::TerminalModel& model, std::string_view text);
// Whether two screens look the same, cell by cell, as the eye sees them.
bool samePicture(const server::TerminalModel& a, const server::TerminalModel& b);
// The same, as a test's failure at the first cell that differs.
void expectSamePicture(const server::TerminalModel& a, const server::TerminalModel& b);

}  // namespace loopback
