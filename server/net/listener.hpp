// Accepts connections on the server's address, turning away an address that
// has its share of open connections already, and everyone while the server
// has all the connections it takes. Out of descriptors, it stops accepting
// for a moment rather than retrying at once.
#pragma once

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>

#include <memory>

#include "server/net/net_context.hpp"
#include "server/http/route_table.hpp"

namespace server {

class Listener : public std::enable_shared_from_this<Listener> {
public:
    // Throws boost::system::system_error when the address cannot be bound.
    Listener(NetContext& ctx, const RouteTable& routes, const boost::asio::ip::tcp::endpoint& endpoint);
    void run();
    void stop();
    boost::asio::ip::tcp::endpoint endpoint() const { return acceptor_.local_endpoint(); }

private:
    void accept();
    void take(boost::asio::ip::tcp::socket socket);
    void pause();

    NetContext& ctx_;
    const RouteTable& routes_;
    boost::asio::ip::tcp::acceptor acceptor_;
    boost::asio::steady_timer pause_;
    bool pauseSaid_ = false;
};

}  // namespace server
