#include "server/net/web_socket_session.hpp"

#include <chrono>
#include <span>
#include <ctime>

#include "server/play/game_directory.hpp"
#include "server/players/player_games.hpp"
#include "server/players/player_routes.hpp"
#include "server/storage/storage_error.hpp"
#include "server/wire/protocol.hpp"

namespace server {

namespace beast = boost::beast;
namespace websocket = beast::websocket;

namespace {

// How long a page that overran its queue has to take the close frame.
constexpr auto kCloseGrace = std::chrono::seconds(2);

}  // namespace

WebSocketSession::WebSocketSession(boost::asio::ip::tcp::socket socket, NetContext& ctx,
                                   std::unique_ptr<ConnectionSlot> slot)
    : ws_(std::move(socket)),
      ctx_(ctx),
      slot_(std::move(slot)),
      queue_(ctx.play.settings.limits.sendQueueBytes),
      closeTimer_(ctx.play.io) {
    // Made with the session rather than between the pieces of its first
    // write, so that it leaves no hole in the heap when they are let go.
    writingBuffers_.reserve(4);
}

WebSocketSession::~WebSocketSession() = default;

void WebSocketSession::run(Request upgrade) {
    if (std::optional<RequestSession> session = requestSession(ctx_.players, upgrade)) {
        account_ = std::move(session->account);
        ctx_.players.sockets.add(session->tokenHash, weak_from_this());
    }
    ws_.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
    ws_.read_message_max(ctx_.play.settings.limits.maxMessageBytes);
    ws_.auto_fragment(false);
    // A fixed send buffer: left to grow, the kernel would hold megabytes for
    // a page that reads slowly, which it would have to read through before
    // its fresh picture.
    beast::error_code ignored;
    beast::get_lowest_layer(ws_).socket().set_option(
        boost::asio::socket_base::send_buffer_size(ctx_.play.settings.limits.socketSendBytes), ignored);
    ws_.async_accept(upgrade, [self = shared_from_this()](const beast::error_code& ec) {
        if (ec) return;
        self->read();
    });
}

void WebSocketSession::read() {
    ws_.async_read(buffer_, [self = shared_from_this()](const beast::error_code& ec, std::size_t) {
        if (ec) {
            // A message over the limit closes the connection with "too big";
            // any other error is the page gone.
            self->closed_ = true;
            self->leaveCurrentGame();
            return;
        }
        if (self->ws_.got_text()) {
            const auto data = self->buffer_.cdata();
            try {
                self->onMessage({static_cast<const char*>(data.data()), data.size()});
            } catch (const StorageError& e) {
                storageFailed(self->ctx_.play.storage, e.what());
                self->event(protocol::error(kCannotStore), false);
            }
        } else {
            self->event(protocol::error("binary messages are not taken"), false);
        }
        self->buffer_.consume(self->buffer_.size());
        self->read();
    });
}

void WebSocketSession::onMessage(std::string_view text) {
    if (closing_) return;
    const protocol::ClientMessage message = protocol::parseClientMessage(text, ctx_.play.settings.limits.maxMessageBytes);
    if (const auto* keys = std::get_if<protocol::Keys>(&message)) {
        if (const auto game = game_.lock(); game && player_) game->typed(this, keys->data);
        return;
    }
    if (const auto* refused = std::get_if<protocol::Refused>(&message)) return event(protocol::error(refused->message), false);
    if (const auto* spectators = std::get_if<protocol::SetSpectators>(&message)) {
        if (const auto game = game_.lock(); game && player_) game->allowSpectators(this, spectators->allowed);
        return;
    }
    if (const auto* end = std::get_if<protocol::EndRun>(&message)) return endRun(*end);
    if (!game_.expired()) return event(protocol::error("this page already shows a game"), false);
    if (const auto* play = std::get_if<protocol::Play>(&message)) {
        // An account's games are ranked, on the free board unless it names one.
        if (!account_ && !play->board.empty()) return event(protocol::error("log in to play a ranked game"), false);
        const std::string board = play->board.empty() ? kFreeBoard : play->board;
        auto opened = account_ ? openAccountGame(ctx_.play, ctx_.players, *account_, board,
                                                 static_cast<std::int64_t>(std::time(nullptr)), slot_->address(),
                                                 play->language)
                               : openNewGame(ctx_.play, {}, Starter{slot_->address()}, play->language);
        if (const auto* refusal = std::get_if<Refusal>(&opened)) return refuse(*refusal);
        const NewGame& created = std::get<NewGame>(opened);
        return join(created.game, true, created.token);
    }
    if (const auto* own = std::get_if<protocol::Continue>(&message)) {
        if (!account_) return event(protocol::error("log in to continue your games"), false);
        auto opened = openAccountOwnGame(ctx_.play, ctx_.players.store, *account_, own->game, slot_->address());
        if (const auto* refusal = std::get_if<Refusal>(&opened)) return refuse(*refusal);
        return join(std::get<std::shared_ptr<LiveGame>>(opened), true, {});
    }
    if (const auto* resume = std::get_if<protocol::Resume>(&message)) {
        auto opened = openOwnGame(ctx_.play, resume->game, resume->token, Starter{slot_->address()});
        if (const auto* refusal = std::get_if<Refusal>(&opened)) return refuse(*refusal);
        const auto& game = std::get<std::shared_ptr<LiveGame>>(opened);
        applyOwnersSpectators(ctx_.players.store, *game);
        return join(game, true, resume->token);
    }
    if (const auto* watch = std::get_if<protocol::Watch>(&message)) {
        const auto game = findLiveGame(ctx_.play, watch->game);
        if (!game) return event(protocol::error("no such live game"), false);
        if (!watchable(ctx_.players.store, game->id(), static_cast<std::int64_t>(std::time(nullptr))))
            return event(protocol::error("a daily game can be watched once its day is over"), false);
        if (!game->takesSpectators()) return event(protocol::error("this game cannot be watched now"), false);
        // The "joined" event goes before the picture the game sends at once.
        queue_.pushEvent(protocol::joined(game->id(), false, {}), false);
        if (queue_.overrun()) return closeOverrun();
        game->attachSpectator(shared_from_this());
        game_ = game;
        player_ = false;
        flush();
    }
}

void WebSocketSession::endRun(const protocol::EndRun& end) {
    if (end.token.empty() && !account_) return event(protocol::error("log in to end your games"), false);
    const bool live = findLiveGame(ctx_.play, end.game) != nullptr;
    const std::optional<Refusal> refusal =
        end.token.empty() ? endAccountRun(ctx_.play, ctx_.players.store, *account_, end.game)
                          : endRunByToken(ctx_.play, end.game, end.token);
    if (refusal) return event(protocol::error(refusal->message), false);
    // The player of a live game hears of the end as its process ends.
    const auto shown = game_.lock();
    if (!live || !shown || shown->id() != end.game)
        event(protocol::ended(end.game, true, kEndedByChoice), false);
}

void WebSocketSession::join(const std::shared_ptr<LiveGame>& game, bool player, const std::string& token) {
    queue_.pushEvent(protocol::joined(game->id(), player, token), false);
    if (queue_.overrun()) return closeOverrun();
    game_ = game;
    player_ = player;
    game->attachPlayer(shared_from_this());
    flush();
}

void WebSocketSession::stream(const SharedBytes& piece, const TerminalModel& model) {
    if (closed_) return;
    queue_.pushStream(piece);
    if (queue_.needsPicture()) queue_.pushPicture(model.picture());
    if (queue_.overrun()) return closeOverrun();
    flush();
}

void WebSocketSession::event(std::string json, bool droppable) {
    if (closed_) return;
    queue_.pushEvent(std::move(json), droppable);
    if (queue_.overrun()) return closeOverrun();
    flush();
}

void WebSocketSession::closeOverrun() {
    closeWith({websocket::close_code::policy_error, "too many messages left unread"});
}

void WebSocketSession::endSession() {
    account_.reset();
    event(protocol::error("you have logged out"), false);
    closeWith({websocket::close_code::normal, "logged out"});
}

void WebSocketSession::closeWith(websocket::close_reason reason) {
    if (closing_ || closed_) return;
    closing_ = true;
    closeReason_ = std::move(reason);
    leaveCurrentGame();
    // A page that reads nothing takes no close frame either: its socket is
    // shut after a moment, whatever is pending.
    closeTimer_.expires_after(kCloseGrace);
    closeTimer_.async_wait([self = shared_from_this()](const beast::error_code& ec) {
        if (ec) return;
        beast::error_code ignored;
        beast::get_lowest_layer(self->ws_).socket().close(ignored);
    });
    flush();
}

void WebSocketSession::refuse(const Refusal& refusal) {
    // Closed, not answered: the page comes again as after a lost connection,
    // and is sent to the server that has the game by then.
    if (refusal.retry) return closeWith({websocket::close_code::try_again_later, refusal.message});
    event(protocol::error(refusal.message), false);
}

void WebSocketSession::goElsewhere() {
    leaveGame();
    closeWith({websocket::close_code::try_again_later, "the game goes on on another server"});
}

void WebSocketSession::leaveGame() {
    game_.reset();
    player_ = false;
}

void WebSocketSession::leaveCurrentGame() {
    if (const auto game = game_.lock()) game->detach(this);
    leaveGame();
}

void WebSocketSession::flush() {
    if (isWriting_ || closed_) return;
    if (closing_) {
        closed_ = true;
        ws_.async_close(closeReason_,
                        [self = shared_from_this()](const beast::error_code&) { self->closeTimer_.cancel(); });
        return;
    }
    std::optional<Outgoing> next = queue_.pop();
    if (!next) return;
    writing_ = std::move(*next);
    isWriting_ = true;
    writingBuffers_.clear();
    for (const SharedBytes& piece : writing_.pieces) writingBuffers_.push_back(boost::asio::buffer(*piece));
    ws_.binary(writing_.binary);
    // The pieces go out as they are, shared with the game's other pages.
    ws_.async_write(std::span<const boost::asio::const_buffer>(writingBuffers_),
                    [self = shared_from_this()](const beast::error_code& ec, std::size_t) {
                        self->isWriting_ = false;
                        // A page that then reads nothing more holds no piece.
                        self->writing_.pieces.clear();
                        self->writingBuffers_.clear();
                        if (ec) {
                            self->closed_ = true;
                            return;
                        }
                        self->flush();
                    });
}

}  // namespace server
