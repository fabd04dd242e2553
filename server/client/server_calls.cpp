#include "server/client/server_calls.hpp"

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include <algorithm>

#include "console/terminal.hpp"
#include "server/wire/protocol.hpp"

namespace client {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using net::ip::tcp;
using nlohmann::json;

std::optional<Address> parseUrl(std::string_view url) {
    if (!url.starts_with("http://")) return std::nullopt;
    url.remove_prefix(7);
    if (const auto slash = url.find('/'); slash != std::string_view::npos) url = url.substr(0, slash);
    if (url.empty()) return std::nullopt;
    const auto colon = url.rfind(':');
    if (colon == std::string_view::npos || colon == 0 || colon + 1 == url.size()) return Address{std::string(url), "80"};
    return Address{std::string(url.substr(0, colon)), std::string(url.substr(colon + 1))};
}

json getJson(const Address& at, const std::string& target, const std::string& cookie) {
    net::io_context io;
    tcp::socket socket(io);
    net::connect(socket, tcp::resolver(io).resolve(at.host, at.port));
    http::request<http::empty_body> request{http::verb::get, target, 11};
    request.set(http::field::host, at.hostPort());
    if (!cookie.empty()) request.set(http::field::cookie, cookie);
    http::write(socket, request);
    beast::flat_buffer buffer;
    http::response<http::string_body> response;
    http::read(socket, buffer, response);
    return json::parse(response.body(), nullptr, false);
}

std::string logIn(const Address& at, const std::string& name, std::string password) {
    net::io_context io;
    tcp::socket socket(io);
    net::connect(socket, tcp::resolver(io).resolve(at.host, at.port));
    http::request<http::string_body> request{http::verb::post, "/api/login", 11};
    request.set(http::field::host, at.hostPort());
    request.set(http::field::content_type, "application/json");
    request.body() = json{{"name", name}, {"password", password}}.dump();
    std::fill(password.begin(), password.end(), '\0');
    request.prepare_payload();
    http::write(socket, request);
    std::fill(request.body().begin(), request.body().end(), '\0');
    beast::flat_buffer buffer;
    http::response<http::string_body> response;
    http::read(socket, buffer, response);
    const std::string cookie(response[http::field::set_cookie]);
    if (response.result() != http::status::ok || cookie.empty()) {
        const json answer = json::parse(response.body(), nullptr, false);
        throw con::ProgramFailed{"vimba-client: " + (answer.is_object() ? answer.value("error", std::string("refused"))
                                                                          : std::string("refused"))};
    }
    return cookie.substr(0, cookie.find(';'));
}

std::optional<std::string> endRun(const Address& at, const std::string& cookie, const std::string& game,
                                  const std::string& token) {
    net::io_context io;
    beast::websocket::stream<tcp::socket> ws(io);
    net::connect(ws.next_layer(), tcp::resolver(io).resolve(at.host, at.port));
    if (!cookie.empty())
        ws.set_option(beast::websocket::stream_base::decorator(
            [cookie](beast::websocket::request_type& r) { r.set(http::field::cookie, cookie); }));
    ws.handshake(at.hostPort(), "/ws");
    ws.text(true);
    ws.write(net::buffer(server::protocol::clientMessage(server::protocol::EndRun{game, token})));
    // The answer is the first text message: the run's end, or the reason.
    for (;;) {
        beast::flat_buffer buffer;
        ws.read(buffer);
        if (ws.got_binary()) continue;
        const json event = json::parse(beast::buffers_to_string(buffer.cdata()), nullptr, false);
        if (!event.is_object()) continue;
        beast::error_code ignored;
        ws.close(beast::websocket::close_code::normal, ignored);
        if (event.value("type", "") == "ended") return std::nullopt;
        return event.value("message", std::string("refused"));
    }
}

}  // namespace client
