#include "server/net/listener.hpp"

#include "server/net/connection_refusal.hpp"
#include "server/net/connection_slot.hpp"
#include "server/net/http_session.hpp"

namespace server {

namespace {

bool addressBlocked(const NetContext& ctx, const std::string& address) {
    return ctx.players.blocked.contains(address);
}

}  // namespace

Listener::Listener(NetContext& ctx, const StaticFiles& files, const boost::asio::ip::tcp::endpoint& endpoint)
    : ctx_(ctx), files_(files), acceptor_(ctx.play.io) {
    acceptor_.open(endpoint.protocol());
    acceptor_.set_option(boost::asio::socket_base::reuse_address(true));
    acceptor_.bind(endpoint);
    acceptor_.listen(boost::asio::socket_base::max_listen_connections);
}

void Listener::run() { accept(); }

void Listener::stop() {
    boost::system::error_code ignored;
    acceptor_.close(ignored);
}

void Listener::accept() {
    acceptor_.async_accept([self = shared_from_this()](const boost::system::error_code& ec,
                                                       boost::asio::ip::tcp::socket socket) {
        if (ec == boost::asio::error::operation_aborted) return;
        if (!ec) {
            boost::system::error_code peerError;
            const auto peer = socket.remote_endpoint(peerError);
            const std::string address = peerError ? std::string() : peer.address().to_string();
            if (!peerError && !addressBlocked(self->ctx_, address) && self->ctx_.connections.admit(address)) {
                socket.set_option(boost::asio::ip::tcp::no_delay(true), peerError);
                auto slot = std::make_unique<ConnectionSlot>(self->ctx_.connections, address);
                std::make_shared<HttpSession>(std::move(socket), self->ctx_, self->files_, std::move(slot))->run();
            } else if (!peerError) {
                refuseConnection(std::move(socket), "no more connections are taken from this address");
            }
        }
        self->accept();
    });
}

}  // namespace server
