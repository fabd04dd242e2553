#include "server/net/connection_refusal.hpp"

#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>
#include <nlohmann/json.hpp>

#include <array>
#include <chrono>
#include <memory>

namespace server {

namespace {

namespace net = boost::asio;

constexpr auto kLinger = std::chrono::seconds(2);

struct Refusal : std::enable_shared_from_this<Refusal> {
    Refusal(net::ip::tcp::socket s, std::string text)
        : socket(std::move(s)), timer(socket.get_executor()), answer(std::move(text)) {}

    void run() {
        timer.expires_after(kLinger);
        timer.async_wait([self = shared_from_this()](const boost::system::error_code& ec) {
            if (!ec) self->close();
        });
        net::async_write(socket, net::buffer(answer),
                         [self = shared_from_this()](const boost::system::error_code& ec, std::size_t) {
                             boost::system::error_code ignored;
                             if (ec) return self->close();
                             self->socket.shutdown(net::ip::tcp::socket::shutdown_send, ignored);
                             self->readAway();
                         });
    }
    void readAway() {
        socket.async_read_some(net::buffer(scratch),
                               [self = shared_from_this()](const boost::system::error_code& ec, std::size_t) {
                                   if (ec) return self->close();
                                   self->readAway();
                               });
    }
    void close() {
        boost::system::error_code ignored;
        timer.cancel();
        socket.close(ignored);
    }

    net::ip::tcp::socket socket;
    net::steady_timer timer;
    std::string answer;
    std::array<char, 1024> scratch{};
};

}  // namespace

void refuseConnection(net::ip::tcp::socket socket, const std::string& why) {
    const std::string body = nlohmann::json{{"error", why}}.dump();
    std::string answer =
        "HTTP/1.1 503 Service Unavailable\r\nServer: vimba-server\r\nContent-Type: application/json\r\n"
        "Cache-Control: no-store\r\nConnection: close\r\nContent-Length: " +
        std::to_string(body.size()) + "\r\n\r\n" + body;
    std::make_shared<Refusal>(std::move(socket), std::move(answer))->run();
}

}  // namespace server
