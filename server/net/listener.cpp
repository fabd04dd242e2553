#include "server/net/listener.hpp"

#include <chrono>
#include <iostream>

#include "server/net/connection_refusal.hpp"
#include "server/net/connection_slot.hpp"
#include "server/net/http_session.hpp"

namespace server {

namespace {

namespace net = boost::asio;

// Long enough that a full descriptor table costs no CPU, short enough that
// a freed descriptor is used again before a client gives up.
constexpr auto kAcceptPause = std::chrono::milliseconds(100);

bool addressBlocked(const NetContext& ctx, const std::string& address) {
    return ctx.players.blocked.contains(address);
}

// The errors that say the process or the system is out of something; the
// connection stays in the backlog, so accepting again at once would fail
// again at once.
bool outOfResources(const boost::system::error_code& ec) {
    return ec == net::error::no_descriptors || ec == boost::system::errc::too_many_files_open_in_system ||
           ec == net::error::no_buffer_space || ec == net::error::no_memory;
}

}  // namespace

Listener::Listener(NetContext& ctx, const RouteTable& routes, const net::ip::tcp::endpoint& endpoint)
    : ctx_(ctx), routes_(routes), acceptor_(ctx.play.io), pause_(ctx.play.io) {
    acceptor_.open(endpoint.protocol());
    acceptor_.set_option(net::socket_base::reuse_address(true));
    acceptor_.bind(endpoint);
    acceptor_.listen(net::socket_base::max_listen_connections);
}

void Listener::run() { accept(); }

void Listener::stop() {
    boost::system::error_code ignored;
    acceptor_.close(ignored);
    pause_.cancel();
}

void Listener::accept() {
    acceptor_.async_accept([self = shared_from_this()](const boost::system::error_code& ec, net::ip::tcp::socket socket) {
        if (ec == net::error::operation_aborted) return;
        if (outOfResources(ec)) return self->pause();
        if (!ec) {
            self->pauseSaid_ = false;
            self->take(std::move(socket));
        }
        self->accept();
    });
}

void Listener::pause() {
    if (!pauseSaid_) {
        std::clog << "vimba-server: out of open files: not accepting for a moment\n";
        pauseSaid_ = true;
    }
    pause_.expires_after(kAcceptPause);
    pause_.async_wait([self = shared_from_this()](const boost::system::error_code& ec) {
        if (!ec && self->acceptor_.is_open()) self->accept();
    });
}

void Listener::take(net::ip::tcp::socket socket) {
    boost::system::error_code peerError;
    const auto peer = socket.remote_endpoint(peerError);
    if (peerError) return;
    const std::string address = peer.address().to_string();
    if (ctx_.connections.full()) return refuseConnection(std::move(socket), "the server is full; try again later");
    // A blocked address is told no more than one over its share.
    if (addressBlocked(ctx_, address) || !ctx_.connections.admit(address))
        return refuseConnection(std::move(socket), "no more connections are taken from this address");
    socket.set_option(net::ip::tcp::no_delay(true), peerError);
    auto slot = std::make_unique<ConnectionSlot>(ctx_.connections, address);
    std::make_shared<HttpSession>(std::move(socket), ctx_, routes_, std::move(slot))->run();
}

}  // namespace server
