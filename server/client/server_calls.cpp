// Every call runs on its own event loop under the answer wait: none can hold
// the client longer than the wait allows, or past an Esc or a Ctrl-C.
#include "server/client/server_calls.hpp"

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include <algorithm>
#include <functional>
#include <optional>

#include "console/terminal.hpp"
#include "server/wire/protocol.hpp"

namespace client {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using net::ip::tcp;
using nlohmann::json;

namespace {

// Resolves and connects `socket`, then runs `next`; the first failure ends
// the call with its error.
void connectThen(tcp::resolver& resolver, tcp::socket& socket, const Address& at,
                 std::optional<beast::error_code>& done, std::function<void()> next) {
    // Both handlers run after this function has returned, so they hold their own copy of next,
    // while socket and done stay the caller's and must live until the loop stops. Success leaves
    // done empty: the steps that next starts have to set it, or the wait has nothing to end on.
    resolver.async_resolve(at.host, at.port, [&, next](const beast::error_code& ec, const tcp::resolver::results_type& found) {
        if (ec) {
            done = ec;
            return;
        }
        net::async_connect(socket, found, [&, next](const beast::error_code& e, const tcp::endpoint&) {
            if (e)
                done = e;
            else
                next();
        });
    });
}

// One request and its answer. Throws boost::system::system_error.
template <class Body>
http::response<http::string_body> exchange(AnswerWait& wait, const Address& at, http::request<Body>& request) {
    // Declared first and so destroyed last, as the resolver and the socket belong to this loop. If
    // the wait throws, handlers still pending are dropped without running.
    net::io_context io;
    tcp::resolver resolver(io);
    tcp::socket socket(io);
    beast::flat_buffer buffer;
    http::response<http::string_body> response;
    std::optional<beast::error_code> done;
    connectThen(resolver, socket, at, done, [&] {
        // The chain is resolve, connect, write, read, each started by the handler of the one
        // before. An error lands in done and stops it; the read sets done either way, with an
        // empty error code on success.
        http::async_write(socket, request, [&](const beast::error_code& ec, std::size_t) {
            if (ec) {
                done = ec;
                return;
            }
            http::async_read(socket, buffer, response, [&](const beast::error_code& e, std::size_t) { done = e; });
        });
    });
    wait.until(io, [&] { return done.has_value(); }, at.hostPort());
    if (*done) throw boost::system::system_error(*done);
    return response;
}

}  // namespace

std::optional<Address> parseUrl(std::string_view url) {
    if (!url.starts_with("http://")) return std::nullopt;
    url.remove_prefix(7);
    if (const auto slash = url.find('/'); slash != std::string_view::npos) url = url.substr(0, slash);
    if (url.empty()) return std::nullopt;
    // With scheme and path cut off, localhost:8080/play is down to localhost:8080, which splits
    // into localhost and 8080; a bare localhost gets port 80.
    const auto colon = url.rfind(':');
    if (colon == std::string_view::npos || colon == 0 || colon + 1 == url.size()) return Address{std::string(url), "80"};
    return Address{std::string(url.substr(0, colon)), std::string(url.substr(colon + 1))};
}

json getJson(AnswerWait& wait, const Address& at, const std::string& target, const std::string& cookie) {
    http::request<http::empty_body> request{http::verb::get, target, 11};
    request.set(http::field::host, at.hostPort());
    if (!cookie.empty()) request.set(http::field::cookie, cookie);
    // The status is not looked at: the JSON of an error answer is returned like any other. The
    // false makes parse return a discarded value instead of throwing.
    return json::parse(exchange(wait, at, request).body(), nullptr, false);
}

std::string logIn(AnswerWait& wait, const Address& at, const std::string& name, std::string password) {
    http::request<http::string_body> request{http::verb::post, "/api/login", 11};
    request.set(http::field::host, at.hostPort());
    request.set(http::field::content_type, "application/json");
    request.body() = json{{"name", name}, {"password", password}}.dump();
    std::fill(password.begin(), password.end(), '\0');
    // Computes Content-Length from the body, so it has to follow the assignment above.
    request.prepare_payload();
    // The password leaves memory however the call ends.
    struct Wipe {
        std::string& text;
        ~Wipe() { std::fill(text.begin(), text.end(), '\0'); }
    } const wipe{request.body()};
    const http::response<http::string_body> response = exchange(wait, at, request);
    const std::string cookie(response[http::field::set_cookie]);
    // A 200 without a cookie counts as a refusal too, since there is no session to return.
    if (response.result() != http::status::ok || cookie.empty()) {
        const json answer = json::parse(response.body(), nullptr, false);
        throw con::ProgramFailed{"vimba-client: " + (answer.is_object() ? answer.value("error", std::string("refused"))
                                                                          : std::string("refused"))};
    }
    // Keeps just name=value, the form a Cookie header takes: sid=1; Path=/ becomes sid=1. Without
    // a semicolon the whole text stays.
    return cookie.substr(0, cookie.find(';'));
}

std::optional<std::string> endRun(AnswerWait& wait, const Address& at, const std::string& cookie,
                                  const std::string& game, const std::string& token) {
    net::io_context io;
    tcp::resolver resolver(io);
    beast::websocket::stream<tcp::socket> ws(io);
    // The decorator adds the cookie to the upgrade request, so it has to be set before the
    // handshake.
    if (!cookie.empty())
        ws.set_option(beast::websocket::stream_base::decorator(
            [cookie](beast::websocket::request_type& r) { r.set(http::field::cookie, cookie); }));
    // The write below refers to this string without copying it, so it has to outlive the loop's
    // run.
    const std::string message = server::protocol::clientMessage(server::protocol::EndRun{game, token});
    beast::flat_buffer buffer;
    std::optional<beast::error_code> done;
    std::optional<json> answer;
    // The answer is the first text message: the run's end, or the reason.
    std::function<void()> readAnswer = [&] {
        ws.async_read(buffer, [&](const beast::error_code& ec, std::size_t) {
            if (ec) {
                done = ec;
                return;
            }
            json event = json::parse(beast::buffers_to_string(buffer.cdata()), nullptr, false);
            // async_read appends to the buffer; without this a second message would be parsed
            // together with the first.
            buffer.consume(buffer.size());
            // Binary messages and text that is no JSON object are passed over by reading again.
            if (ws.got_binary() || !event.is_object()) return readAnswer();
            answer = std::move(event);
            done = beast::error_code{};
        });
    };
    connectThen(resolver, ws.next_layer(), at, done, [&] {
        ws.async_handshake(at.hostPort(), "/ws", [&](const beast::error_code& ec) {
            if (ec) {
                done = ec;
                return;
            }
            ws.text(true);
            ws.async_write(net::buffer(message), [&](const beast::error_code& e, std::size_t) {
                if (e)
                    done = e;
                else
                    readAnswer();
            });
        });
    });
    wait.until(io, [&] { return done.has_value(); }, at.hostPort());
    // Past this line answer is set: done gets an empty error code only right after answer is
    // filled.
    if (*done) throw boost::system::system_error(*done);
    beast::error_code ignored;
    // The socket is closed without the WebSocket closing handshake; the answer is already here, so
    // an error in closing changes nothing.
    ws.next_layer().close(ignored);
    if (answer->value("type", "") == "ended") return std::nullopt;
    return answer->value("message", std::string("refused"));
}

}  // namespace client
