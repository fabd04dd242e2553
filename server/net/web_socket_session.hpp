// One page's WebSocket: it reads the page's messages and sends what its game
// gives it from a bounded queue, one message at a time.
#pragma once

#include <boost/beast/core.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/websocket.hpp>

#include <memory>
#include <vector>

#include "server/net/connection_slot.hpp"
#include "server/http/http_reply.hpp"
#include "server/play/game_directory.hpp"
#include "server/play/live_game.hpp"
#include "server/storage/player_store.hpp"
#include "server/play/send_queue.hpp"
#include "server/net/net_context.hpp"
#include "server/wire/protocol.hpp"
#include "server/play/page_connection.hpp"
#include "server/players/session_sockets.hpp"

namespace server {

class WebSocketSession final : public PageConnection,
                               public SessionSocket,
                               public std::enable_shared_from_this<WebSocketSession> {
public:
    WebSocketSession(boost::asio::ip::tcp::socket socket, NetContext& ctx, std::unique_ptr<ConnectionSlot> slot);
    ~WebSocketSession() override;

    void run(Request upgrade);

    void stream(const SharedBytes& piece, const TerminalModel& model) override;
    void event(std::string json, bool droppable) override;
    void leaveGame() override;
    void goElsewhere() override;
    void endSession() override;

private:
    void read();
    void onMessage(std::string_view text);
    void flush();
    void endRun(const protocol::EndRun& end);
    void refuse(const Refusal& refusal);
    void join(const std::shared_ptr<LiveGame>& game, bool player, const std::string& token);
    void leaveCurrentGame();
    void closeOverrun();
    // Closes with `reason` once what is being written is out; the socket is
    // shut if the page does not take the close in time.
    void closeWith(boost::beast::websocket::close_reason reason);

    boost::beast::websocket::stream<boost::beast::tcp_stream> ws_;
    NetContext& ctx_;
    std::unique_ptr<ConnectionSlot> slot_;
    boost::beast::flat_buffer buffer_;
    SendQueue queue_;
    Outgoing writing_;
    std::vector<boost::asio::const_buffer> writingBuffers_;  // writing_'s pieces, for the write
    bool isWriting_ = false;
    bool closed_ = false;
    bool closing_ = false;                // the close goes after the write in progress, with closeReason_
    boost::beast::websocket::close_reason closeReason_;
    boost::asio::steady_timer closeTimer_;  // the socket is shut if the close is not taken in time
    std::weak_ptr<LiveGame> game_;
    bool player_ = false;
    std::optional<Account> account_;  // from the session cookie of the upgrade
};

}  // namespace server
