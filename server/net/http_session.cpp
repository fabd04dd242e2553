#include "server/net/http_session.hpp"

#include <boost/beast/websocket.hpp>

#include <chrono>

#include "server/net/game_routes.hpp"
#include "server/players/offline_runs.hpp"
#include "server/storage/storage_error.hpp"
#include "server/net/web_socket_session.hpp"

namespace server {

namespace beast = boost::beast;
namespace http = beast::http;

namespace {

// A request has this long to arrive whole, from the connection's start or
// the end of the answer before: an idle connection holds a descriptor for
// seconds, not minutes.
constexpr auto kRequestTime = std::chrono::seconds(5);
// An answer (a recording may be megabytes) has this long to be taken.
constexpr auto kAnswerTime = std::chrono::seconds(60);
constexpr std::uint32_t kHeaderLimit = 8 * 1024;
constexpr std::uint64_t kBodyLimit = 4 * 1024;
// A run played in the browser comes whole, as a JSON string (a line feed
// is two bytes there), only to its own path.
constexpr std::string_view kOfflineRunPath = "/api/me/offline-runs";
constexpr std::uint64_t kOfflineRunBodyLimit = 2 * kLargestOfflineRun + 1024;

double secondsNow() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The status for a request the parser refused; none for a connection that
// ended or went quiet, where there is nobody to tell.
std::optional<http::status> refusalStatus(const beast::error_code& ec) {
    if (ec == http::error::end_of_stream || ec == http::error::partial_message || ec == beast::error::timeout ||
        ec.category() != beast::error_code(http::error::bad_method).category())
        return std::nullopt;
    if (ec == http::error::header_limit || ec == http::error::buffer_overflow)
        return http::status::request_header_fields_too_large;
    if (ec == http::error::body_limit) return http::status::payload_too_large;
    return http::status::bad_request;
}

Response refusal(http::status status, const char* why) {
    Response r{status, 11};
    r.set(http::field::server, "vimba-server");
    r.set(http::field::content_type, "application/json");
    r.set(http::field::cache_control, "no-store");
    r.body() = nlohmann::json{{"error", why}}.dump();
    r.keep_alive(false);
    r.prepare_payload();
    return r;
}

}  // namespace

HttpSession::HttpSession(boost::asio::ip::tcp::socket socket, NetContext& ctx, const RouteTable& routes,
                         std::unique_ptr<ConnectionSlot> slot)
    : stream_(std::move(socket)), ctx_(ctx), routes_(routes), slot_(std::move(slot)) {}

void HttpSession::run() { read(); }

void HttpSession::read() {
    parser_.emplace();
    parser_->header_limit(kHeaderLimit);
    // The parser holds a declared length to the limit as soon as the header
    // is read, so the larger one stands until the path is known.
    parser_->body_limit(kOfflineRunBodyLimit);
    stream_.expires_after(kRequestTime);
    http::async_read_header(stream_, buffer_, *parser_, [self = shared_from_this()](const beast::error_code& ec,
                                                                                     std::size_t) {
        if (ec) return self->readFailed(ec);
        const auto& header = self->parser_->get();
        if (header.method() != http::verb::post || header.target() != kOfflineRunPath) {
            const auto length = self->parser_->content_length();
            if (length && *length > kBodyLimit) return self->readFailed(http::error::body_limit);
            self->parser_->body_limit(kBodyLimit);
        }
        http::async_read(self->stream_, self->buffer_, *self->parser_,
                         [self](const beast::error_code& failure, std::size_t) {
                             if (failure) return self->readFailed(failure);
                             self->onRequest(self->parser_->release());
                         });
    });
}

void HttpSession::readFailed(const beast::error_code& ec) {
    if (const auto status = refusalStatus(ec)) {
        const char* why = *status == http::status::bad_request         ? "malformed request"
                          : *status == http::status::payload_too_large ? "request body too large"
                                                                       : "request header too large";
        return write(refusal(*status, why));
    }
    beast::error_code ignored;
    stream_.socket().shutdown(boost::asio::ip::tcp::socket::shutdown_both, ignored);
}

void HttpSession::onRequest(Request request) {
    if (!ctx_.requests.admit(slot_->address(), secondsNow())) {
        Response r = refusal(http::status::too_many_requests, "too many requests from this address; slow down");
        r.set(http::field::retry_after, "1");
        return write(std::move(r));
    }
    if (beast::websocket::is_upgrade(request)) {
        std::string target(request.target());
        if (target != kWebSocketPath) {
            Response r{http::status::not_found, request.version()};
            r.keep_alive(false);
            r.prepare_payload();
            return write(std::move(r));
        }
        if (!originAllowed(request, ctx_.play.settings.origins)) {
            Response r{http::status::forbidden, request.version()};
            r.set(http::field::content_type, "application/json");
            r.body() = R"({"error":"this page's origin may not open games here"})";
            r.keep_alive(false);
            r.prepare_payload();
            return write(std::move(r));
        }
        stream_.expires_never();
        std::make_shared<WebSocketSession>(stream_.release_socket(), ctx_, std::move(slot_))->run(std::move(request));
        return;
    }
    try {
        routes_.respond(request, slot_->address(),
                        [self = shared_from_this()](Response response) { self->write(std::move(response)); });
    } catch (const StorageError& e) {
        // A full or failing disk refuses this request and nothing else.
        storageFailed(ctx_.play.storage, e.what());
        write(jsonReply(request, http::status::service_unavailable, {{"error", kCannotStore}}));
    }
}

void HttpSession::write(Response response) {
    response_ = std::move(response);
    stream_.expires_after(kAnswerTime);
    http::async_write(stream_, *response_, [self = shared_from_this()](const beast::error_code& ec, std::size_t) {
        if (ec || !self->response_->keep_alive()) {
            beast::error_code ignored;
            self->stream_.socket().shutdown(boost::asio::ip::tcp::socket::shutdown_send, ignored);
            return;
        }
        self->response_.reset();
        self->read();
    });
}

}  // namespace server
