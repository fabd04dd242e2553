// One HTTP connection: requests answered in turn, until it becomes a
// WebSocket or closes. Requests are bounded in size and time.
#pragma once

#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <memory>
#include <optional>

#include "server/net/connection_slot.hpp"
#include "server/http/route_table.hpp"
#include "server/net/net_context.hpp"

namespace server {

class HttpSession : public std::enable_shared_from_this<HttpSession> {
public:
    HttpSession(boost::asio::ip::tcp::socket socket, NetContext& ctx, const RouteTable& routes,
                std::unique_ptr<ConnectionSlot> slot);
    void run();

private:
    void read();
    // A request the parser refused is answered with its status; a connection
    // that ended or went quiet is closed.
    void readFailed(const boost::beast::error_code& ec);
    void onRequest(Request request);
    void write(Response response);

    boost::beast::tcp_stream stream_;
    NetContext& ctx_;
    const RouteTable& routes_;
    std::unique_ptr<ConnectionSlot> slot_;
    boost::beast::flat_buffer buffer_;
    std::optional<boost::beast::http::request_parser<boost::beast::http::string_body>> parser_;
    std::optional<Response> response_;
};

}  // namespace server
