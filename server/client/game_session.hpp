// One game over the page's WebSocket: the picture the server sends drawn
// on the local terminal, the player's keys sent back, until the game stops,
// the spectator leaves or the connection drops.
#pragma once

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <nlohmann/json.hpp>

#include <functional>
#include <string>

#include "console/screen.hpp"
#include "console/terminal.hpp"
#include "server/client/answer_wait.hpp"
#include "server/client/server_calls.hpp"
#include "server/wire/terminal_model.hpp"

namespace client {

struct GameEnd {
    enum class How { paused, finished, left, dropped };
    How how = How::left;
    std::string game;     // as the server named it on joining; empty when it never joined
    std::string token;    // the player's token, when the server gave one
    std::string outcome;  // a finished run's
};

class GameSession {
public:
    // Connects under `wait`; throws boost::system::system_error, or what
    // the wait throws (no answer within a few seconds, Esc).
    GameSession(con::Terminal& terminal, AnswerWait& wait, const Address& at, const std::string& cookie);
    // Sends `first` (play, resume, continue or watch) and runs the game.
    // `onJoined` is called with the game and the token as the server
    // accepts. A refusal before joining throws con::ProgramFailed with the
    // server's reason.
    GameEnd run(const std::string& first, bool player,
                const std::function<void(const std::string& game, const std::string& token)>& onJoined);

private:
    void open(const Address& at);
    void send(const std::string& message);
    void read();

    con::Terminal& terminal_;
    AnswerWait& wait_;
    boost::asio::io_context io_;
    boost::beast::websocket::stream<boost::asio::ip::tcp::socket> ws_;
    boost::beast::flat_buffer buffer_;
    server::TerminalModel model_;
    con::Screen screen_;
    std::function<void(const std::string&, const std::string&)> onJoined_;
    GameEnd end_;
    std::string refusal_;
    bool changed_ = false;
    bool joined_ = false;
    bool ended_ = false;
    bool failed_ = false;
};

}  // namespace client
