/*
 * Writes a whole HTTP 503 answer by hand and closes the socket within the one call; the write and
 * the reads are non-blocking, so a slow client does not hold up the caller.
 */
#include "server/net/connection_refusal.hpp"

#include <boost/asio/write.hpp>
#include <nlohmann/json.hpp>

#include <array>

namespace server {

namespace net = boost::asio;

void refuseConnection(net::ip::tcp::socket socket, const std::string& why) {
    const std::string body = nlohmann::json{{"error", why}}.dump();
    const std::string answer =
        "HTTP/1.1 503 Service Unavailable\r\nServer: vimba-server\r\nContent-Type: application/json\r\n"
        "Cache-Control: no-store\r\nConnection: close\r\nContent-Length: " +
        std::to_string(body.size()) + "\r\n\r\n" + body;
    boost::system::error_code ec;
    // A fresh socket's send buffer takes the few hundred bytes whole.
    socket.non_blocking(true, ec);
    if (!ec) socket.write_some(net::buffer(answer), ec);
    if (!ec) socket.shutdown(net::ip::tcp::socket::shutdown_send, ec);
    std::array<char, 4096> scratch{};
    // At most four reads, 16 KiB in all; with nothing left to read, would_block sets ec and ends
    // the loop.
    for (int i = 0; i < 4 && !ec; ++i) socket.read_some(net::buffer(scratch), ec);
    socket.close(ec);
}

}  // namespace server
