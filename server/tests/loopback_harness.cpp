#include "loopback_harness.hpp"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/asio/connect.hpp>

#include <csignal>
#include <fstream>
#include <regex>

namespace loopback {

namespace fs = std::filesystem;
namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using net::ip::tcp;
using nlohmann::json;

Server::Server(std::optional<fs::path> data, const std::vector<std::string>& arguments)
    : data_(data ? *data
                 : fs::temp_directory_path() / ("vimba-server-test-" + std::to_string(getpid()) + "-" +
                                                ::testing::UnitTest::GetInstance()->current_test_info()->name())),
      owned_(!data) {
    fs::create_directories(data_);
    int out[2];
    EXPECT_EQ(pipe(out), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 2);
    std::vector<std::string> args = {VIMBA_SERVER_PROGRAM, "--listen", "127.0.0.1:0", "--data", data_.string(),
                                     "--vimba", VIMBA_PROGRAM};
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    EXPECT_EQ(posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::string said;
    const std::regex listening("listening on http://127\\.0\\.0\\.1:([0-9]+)/");
    std::smatch m;
    char buffer[256];
    while (!std::regex_search(said, m, listening)) {
        const ssize_t n = read(out[0], buffer, sizeof buffer);
        if (n <= 0) break;
        said.append(buffer, static_cast<std::size_t>(n));
    }
    log_ = out[0];
    if (!m.empty()) port_ = static_cast<unsigned short>(std::stoi(m[1]));
    EXPECT_NE(port_, 0) << said;
}

Server::~Server() {
    stop(SIGTERM);
    close(log_);
    if (owned_) fs::remove_all(data_);
}

void Server::stop(int signal) {
    if (pid_ < 0) return;
    kill(pid_, signal);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
}

std::vector<pid_t> Server::games() const {
    std::vector<pid_t> children;
    std::ifstream in("/proc/" + std::to_string(pid_) + "/task/" + std::to_string(pid_) + "/children");
    for (pid_t child; in >> child;) children.push_back(child);
    return children;
}

Client::Client(unsigned short port, const std::string& origin, int receiveBuffer) : ws_(io_) {
    // Opened before it connects, so that a small receive buffer also keeps
    // the window the server sees small.
    tcp::socket& socket = ws_.next_layer();
    socket.open(tcp::v4());
    if (receiveBuffer > 0) socket.set_option(net::socket_base::receive_buffer_size(receiveBuffer));
    socket.connect({net::ip::make_address("127.0.0.1"), port}, ec_);
    if (ec_) return;
    ws_.set_option(websocket::stream_base::decorator([origin, port](websocket::request_type& r) {
        r.set(http::field::host, "127.0.0.1:" + std::to_string(port));
        if (!origin.empty()) r.set(http::field::origin, origin);
    }));
    ws_.handshake(answer_, "127.0.0.1:" + std::to_string(port), "/ws", ec_);
}

void Client::sendRaw(const std::string& text, bool binary) {
    ws_.binary(binary);
    bool written = false;
    ws_.async_write(net::buffer(text), [&written](const beast::error_code&, std::size_t) { written = true; });
    io_.restart();
    while (!written && io_.run_one() > 0) {
    }
    ws_.text(true);
}

std::optional<Message> Client::next(std::chrono::milliseconds timeout) {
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
        io_.run_for(timeout);
    }
    if (!done_) return std::nullopt;
    reading_ = false;
    if (ec_) return std::nullopt;
    Message m{ws_.got_binary(), beast::buffers_to_string(buffer_.data())};
    buffer_.consume(buffer_.size());
    return m;
}

json Client::nextEvent(server::TerminalModel* model) {
    while (auto m = next()) {
        if (!m->binary) return json::parse(m->bytes);
        if (model) model->feed(m->bytes);
    }
    return {};
}

std::size_t Client::drain(server::TerminalModel& model, std::chrono::milliseconds quiet) {
    std::size_t fed = 0;
    while (auto m = next(quiet))
        if (m->binary) {
            model.feed(m->bytes);
            fed += m->bytes.size();
        }
    return fed;
}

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
    const int fg = c.fg < 0 ? 7 : c.fg, bg = c.bg < 0 ? 0 : c.bg;
    const bool blank = c.glyph == " ";
    return c.glyph + " fg " + (blank ? "-" : std::to_string(fg)) + " bg " + std::to_string(bg) + (c.blink ? " blink" : "");
}

}  // namespace

void expectSamePicture(const server::TerminalModel& a, const server::TerminalModel& b) {
    for (int row = 1; row <= 25; ++row)
        for (int col = 1; col <= 80; ++col)
            ASSERT_EQ(seen(a.cell(row, col)), seen(b.cell(row, col))) << row << "," << col;
}

}  // namespace loopback
