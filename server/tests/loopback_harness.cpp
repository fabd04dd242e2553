/*
 * Runs WebSocket clients that block the calling test while each turns its own io_context by hand,
 * with no thread behind it. Reading is layered: next() yields one message, and nextEvent(),
 * feedUntil() and drain() loop over it, feeding binary messages to a terminal model and taking
 * text ones for events. An error from the connect, the handshake or a read lands in ec_, which
 * turns connected() false and so ends the waiting loops. Screens are compared by what a cell
 * shows, not by its raw fields.
 */
#include "loopback_harness.hpp"

#include <gtest/gtest.h>

#include <boost/asio/connect.hpp>

namespace loopback {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using net::ip::tcp;
using nlohmann::json;

Client::Client(unsigned short port, const std::string& origin, int receiveBuffer, const std::string& cookie)
    : ws_(io_) {
    // Opened before it connects, so that a small receive buffer also keeps
    // the window the server sees small.
    tcp::socket& socket = ws_.next_layer();
    socket.open(tcp::v4());
    if (receiveBuffer > 0) socket.set_option(net::socket_base::receive_buffer_size(receiveBuffer));
    socket.connect({net::ip::make_address("127.0.0.1"), port}, ec_);
    // A failed connect skips the handshake and leaves its reason in ec_, so connected() is false
    // from the start.
    if (ec_) return;
    // The decorator is called while the handshake builds its request, so it has to be set first.
    // An empty origin or cookie leaves the header out instead of sending it empty.
    ws_.set_option(websocket::stream_base::decorator([origin, port, cookie](websocket::request_type& r) {
        r.set(http::field::host, "127.0.0.1:" + std::to_string(port));
        if (!origin.empty()) r.set(http::field::origin, origin);
        if (!cookie.empty()) r.set(http::field::cookie, cookie);
    }));
    ws_.handshake(answer_, "127.0.0.1:" + std::to_string(port), "/ws", ec_);
}

void Client::sendRaw(const std::string& text, bool binary) {
    ws_.binary(binary);
    // The write uses the caller's text and this flag by reference, so the call waits for the
    // handler. The handler sets the flag on an error too, so a broken connection cannot hang the
    // loop; ec_ is left to the reads.
    bool written = false;
    ws_.async_write(net::buffer(text), [&written](const beast::error_code&, std::size_t) { written = true; });
    // An io_context that ran out of work stays stopped, and run_one() would return 0 at once
    // without this.
    io_.restart();
    // This may also run the handler of a read that next() left pending; done_ then keeps the
    // result for the next call.
    while (!written && io_.run_one() > 0) {
    }
    ws_.text(true);
}

std::optional<Message> Client::next(std::chrono::milliseconds timeout) {
    // Only one read may be outstanding on a stream. After a timeout reading_ is still true, and
    // this call takes up the old read.
    if (!reading_) {
        reading_ = true;
        done_ = false;
        ws_.async_read(buffer_, [this](const beast::error_code& ec, std::size_t) {
            ec_ = ec;
            done_ = true;
        });
    }
    if (!done_) {
        io_.restart();
        // Returns early once the read completes, since the loop then has no work left.
        io_.run_for(timeout);
    }
    if (!done_) return std::nullopt;
    reading_ = false;
    if (ec_) return std::nullopt;
    Message m{ws_.got_binary(), beast::buffers_to_string(buffer_.data())};
    // async_read appends to the buffer, so bytes left here would turn up in front of the next
    // message.
    buffer_.consume(buffer_.size());
    return m;
}

json Client::nextEvent(server::TerminalModel* model) {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (connected() && std::chrono::steady_clock::now() < deadline) {
        const auto m = next(std::chrono::milliseconds(200));
        // Either a quiet 200 ms or a lost connection; the loop's condition tells them apart. The
        // short slices let the deadline be looked at, so the wait overruns it by about one slice
        // at most.
        if (!m) continue;
        if (!m->binary) return json::parse(m->bytes);
        // Without a model the binary messages are dropped.
        if (model) model->feed(m->bytes);
    }
    return {};
}

bool Client::feedUntil(server::TerminalModel& model, const std::function<bool()>& done, std::size_t* bytes,
                       std::chrono::seconds patience) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    // `done` is asked before the connection is, so a picture already complete counts even when the
    // server has closed.
    while (!done()) {
        if (!connected() || std::chrono::steady_clock::now() > deadline) return false;
        const auto m = next(std::chrono::milliseconds(200));
        if (!m || !m->binary) continue;
        model.feed(m->bytes);
        if (bytes) *bytes += m->bytes.size();
    }
    return true;
}

std::size_t Client::drain(server::TerminalModel& model, std::chrono::milliseconds quiet) {
    std::size_t fed = 0;
    // Each message starts the quiet wait anew, a text event included, though only binary ones are
    // fed and counted. A lost connection ends the loop as well.
    while (auto m = next(quiet))
        if (m->binary) {
            model.feed(m->bytes);
            fed += m->bytes.size();
        }
    return fed;
}

// Uses a connection of its own for one request; a network failure throws, as no error code is
// passed to the calls.
http::response<http::string_body> get(unsigned short port, const std::string& target) {
    net::io_context io;
    tcp::socket socket(io);
    tcp::resolver resolver(io);
    net::connect(socket, resolver.resolve("127.0.0.1", std::to_string(port)));
    http::request<http::empty_body> request{http::verb::get, target, 11};
    request.set(http::field::host, "127.0.0.1");
    http::write(socket, request);
    beast::flat_buffer buffer;
    http::response<http::string_body> response;
    http::read(socket, buffer, response);
    return response;
}

namespace {

// A cell as the eye sees it: the default colours are the page's grey on
// black, and a blank shows no foreground.
std::string seen(server::TerminalModel::Cell c) {
    // A letter with fg -1 equals one with fg 7. Two blanks with fg 4 and fg -1, both on bg -1,
    // also match: each gives "fg -" and "bg 0".
    const int fg = c.fg < 0 ? 7 : c.fg, bg = c.bg < 0 ? 0 : c.bg;
    const bool blank = c.glyph == " ";
    return c.glyph + " fg " + (blank ? "-" : std::to_string(fg)) + " bg " + std::to_string(bg) + (c.blink ? " blink" : "");
}

}  // namespace

bool shows(const server::TerminalModel& model, std::string_view text) {
    // Rows count from 1, and each is searched by itself, so text that wraps onto the next row is
    // not found.
    for (int row = 1; row <= 25; ++row)
        if (model.rowText(row).find(text) != std::string::npos) return true;
    return false;
}

bool samePicture(const server::TerminalModel& a, const server::TerminalModel& b) {
    for (int row = 1; row <= 25; ++row)
        for (int col = 1; col <= 80; ++col)
            if (seen(a.cell(row, col)) != seen(b.cell(row, col))) return false;
    return true;
}

void expectSamePicture(const server::TerminalModel& a, const server::TerminalModel& b) {
    // ASSERT_EQ returns from this function only: the calling test is marked as failed but goes on.
    for (int row = 1; row <= 25; ++row)
        for (int col = 1; col <= 80; ++col)
            ASSERT_EQ(seen(a.cell(row, col)), seen(b.cell(row, col))) << row << "," << col;
}

}  // namespace loopback
