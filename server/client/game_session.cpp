// The connection is read asynchronously and the terminal waited on with the
// socket's descriptor, so that a key and a message are both taken at once.
#include "server/client/game_session.hpp"

#include <boost/asio/connect.hpp>
#include <boost/beast/http.hpp>

#include <optional>

#include "console/keys.hpp"
#include "server/client/remote_screen.hpp"
#include "server/wire/protocol.hpp"

namespace client {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace protocol = server::protocol;
using net::ip::tcp;
using nlohmann::json;

// Returns with the WebSocket open or throws. The cookie goes in as a decorator of the handshake
// request, so it must be set before open(); the function holds its own copy.
GameSession::GameSession(con::Terminal& terminal, AnswerWait& wait, const Address& at, const std::string& cookie)
    : terminal_(terminal), wait_(wait), ws_(io_), model_(25, 80) {
    if (!cookie.empty())
        ws_.set_option(websocket::stream_base::decorator(
            [cookie](websocket::request_type& r) { r.set(beast::http::field::cookie, cookie); }));
    open(at);
}

// The connection and the handshake run on the loop under the answer wait.
void GameSession::open(const Address& at) {
    // Empty while the attempt is under way, then the error of the step that failed or the success
    // code of the handshake. Each step starts the next from its handler. The handlers refer to
    // locals of this method, which holds because they run only inside until().
    std::optional<beast::error_code> opened;
    tcp::resolver resolver(io_);
    resolver.async_resolve(at.host, at.port, [&](const beast::error_code& ec, const tcp::resolver::results_type& found) {
        if (ec) {
            opened = ec;
            return;
        }
        net::async_connect(ws_.next_layer(), found, [&](const beast::error_code& e, const tcp::endpoint&) {
            if (e) {
                opened = e;
                return;
            }
            ws_.async_handshake(at.hostPort(), "/ws", [&](const beast::error_code& h) { opened = h; });
        });
    });
    wait_.until(io_, [&] { return opened.has_value(); }, at.hostPort());
    if (*opened) throw boost::system::system_error(*opened);
}

// Sends the opening message, then goes round until the game ends, the connection drops or a
// spectator leaves. The picture is drawn before failed_ and ended_ are looked at, so the last one
// that arrived still reaches the screen.
GameEnd GameSession::run(const std::string& first, bool player,
                         const std::function<void(const std::string&, const std::string&)>& onJoined) {
    onJoined_ = onJoined;
    send(first);
    read();
    for (;;) {
        // poll() runs the handlers that are ready without waiting; restart() lets the next poll()
        // work after the loop has run out of work.
        io_.poll();
        io_.restart();
        if (!refusal_.empty()) throw con::ProgramFailed{"vimba-client: " + refusal_};
        // Several picture messages taken in one poll() are drawn once.
        if (changed_) {
            copyPicture(model_, screen_);
            terminal_.present(screen_, model_.cursorVisible());
            changed_ = false;
        }
        if (failed_) {
            end_.how = GameEnd::How::dropped;
            return end_;
        }
        if (ended_) return end_;
        for (std::string key; !(key = terminal_.takeQueuedKey()).empty();) {
            // A spectator's Esc leaves; the player's goes to the game, which
            // pauses on it.
            if (!player || !joined_) {
                // Also the way out for a player whose game has not been joined yet; other keys
                // typed before that are dropped.
                if (key == con::keys::esc) {
                    end_.how = GameEnd::How::left;
                    return end_;
                }
                continue;
            }
            if (const std::string bytes = keyBytes(key); !bytes.empty()) send(protocol::clientMessage(protocol::Keys{bytes}));
        }
        // Sleeps only once the ready messages and the queued keys have been dealt with; the socket
        // or the terminal wakes it.
        wait_.input().blockForInput(ws_.next_layer().native_handle());
    }
}

// Writes at once and does not throw: a failure only sets failed_, which run() sees on its next
// round.
void GameSession::send(const std::string& message) {
    ws_.text(true);
    beast::error_code ec;
    ws_.write(net::buffer(message), ec);
    if (ec) failed_ = true;
}

// One read at a time: the handler takes a message and starts the next read itself.
void GameSession::read() {
    ws_.async_read(buffer_, [this](const beast::error_code& ec, std::size_t) {
        if (ec) {
            // A close that follows "ended" is the normal end, not a dropped connection.
            failed_ = !ended_;
            return;
        }
        const auto data = buffer_.cdata();
        const std::string_view bytes(static_cast<const char*>(data.data()), data.size());
        // Binary messages are output for the terminal model, text messages are JSON events.
        if (ws_.got_binary()) {
            model_.feed(bytes);
            changed_ = true;
        } else {
            // With exceptions turned off, broken JSON gives a value that is no object; its type is
            // then empty and the message is passed over.
            const json event = json::parse(bytes, nullptr, false);
            const std::string type = event.is_object() ? event.value("type", "") : "";
            if (type == "joined") {
                joined_ = true;
                end_.game = event.value("game", "");
                end_.token = event.value("token", "");
                if (onJoined_) onJoined_(end_.game, end_.token);
            } else if (type == "ended") {
                ended_ = true;
                const bool finished = event.value("state", "") == "finished";
                // Any state but "finished" counts as paused, so the game is still offered for
                // continuing.
                end_.how = finished ? GameEnd::How::finished : GameEnd::How::paused;
                end_.outcome = event.value("outcome", "");
            } else if (type == "error" && !joined_) {
                refusal_ = event.value("message", std::string("refused"));
            }
        }
        // `bytes` points into the buffer, so it is emptied only after the last use, and the next
        // message starts from an empty one.
        buffer_.consume(buffer_.size());
        if (!ended_ && refusal_.empty()) read();
    });
}

}  // namespace client
