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
#include <optional>
#include <string>
#include <vector>

#include "server/wire/terminal_model.hpp"
#include "server_process.hpp"

namespace loopback {

using server_test::Server;

struct Message {
    bool binary = false;
    std::string bytes;
};

// One page's connection. A read waits at most its timeout and stays
// pending after it, so that nothing is lost between calls.
class Client {
public:
    // `receiveBuffer`: the socket's receive buffer in bytes (0: the system's).
    explicit Client(unsigned short port, const std::string& origin = "", int receiveBuffer = 0);
    bool connected() const { return !ec_; }
    // The server's answer to the upgrade request (its refusal, when not connected).
    const boost::beast::websocket::response_type& answer() const { return answer_; }
    void send(const nlohmann::json& message) { sendRaw(message.dump()); }
    void sendRaw(const std::string& text, bool binary = false);
    std::optional<Message> next(std::chrono::milliseconds timeout = std::chrono::seconds(5));
    // The next event, feeding the bytes before it into `model`.
    nlohmann::json nextEvent(server::TerminalModel* model = nullptr);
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

// The screen a page shows, cell by cell, as the eye sees it.
void expectSamePicture(const server::TerminalModel& a, const server::TerminalModel& b);

}  // namespace loopback
