// What one client can take from the others, against the real server on
// loopback: memory by refused messages it never reads, descriptors and CPU
// by connections it holds open, game slots by games it starts and leaves,
// other pages' pictures by keys it sends before its game has set its
// terminal; and the status lines of malformed requests. Each test prints the
// figure it measures.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "loopback_harness.hpp"

namespace {

namespace fs = std::filesystem;
namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using loopback::Client;
using loopback::get;
using loopback::Server;
using net::ip::tcp;
using nlohmann::json;
using Clock = std::chrono::steady_clock;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kFreedMemoryIsReturned = false;
#else
constexpr bool kFreedMemoryIsReturned = true;
#endif

double secondsSince(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

long residentKiB(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);)
        if (line.starts_with("VmRSS:")) return std::stol(line.substr(6));
    return -1;
}

std::size_t openFiles(pid_t pid) {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd")) ++n;
    return n;
}

// User and system time the process has used, in seconds.
double cpuSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string field;
    for (int i = 3; i < 14; ++i) fields >> field;  // state .. cmajflt
    double utime = 0, stime = 0;
    fields >> utime >> stime;
    return (utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// A plain TCP connection whose reads wait at most `timeout` in all.
struct Socket {
    net::io_context io;
    tcp::socket socket{io};
    std::chrono::milliseconds timeout;

    Socket(unsigned short port, std::chrono::milliseconds wait = std::chrono::seconds(10), int receiveBuffer = 0)
        : timeout(wait) {
        socket.open(tcp::v4());
        if (receiveBuffer > 0) socket.set_option(net::socket_base::receive_buffer_size(receiveBuffer));
        socket.connect({net::ip::make_address("127.0.0.1"), port});
    }
    void send(const std::string& bytes) {
        beast::error_code ec;
        net::write(socket, net::buffer(bytes), ec);
    }
    // What comes until the server ends the connection, and how it ended:
    // no error when the timeout passed first.
    std::pair<std::string, beast::error_code> readUntilEnd() {
        std::string got;
        std::array<char, 4096> buffer{};
        beast::error_code end;
        std::function<void()> next = [&] {
            socket.async_read_some(net::buffer(buffer), [&](const beast::error_code& ec, std::size_t n) {
                got.append(buffer.data(), n);
                if (ec) end = ec;
                else next();
            });
        };
        next();
        io.restart();
        io.run_for(timeout);
        if (!end) {
            socket.cancel();
            io.restart();
            io.run();
        }
        return {got, end == net::error::operation_aborted ? beast::error_code{} : end};
    }
    std::string readAll() { return readUntilEnd().first; }
    bool closedByServer() {
        const beast::error_code ec = readUntilEnd().second;
        return ec == net::error::eof || ec == net::error::connection_reset;
    }
};

TEST(HardeningOnLoopback, ARefusalFloodThatIsNeverReadIsClosedAndCostsBoundedMemory) {
    Server server;
    // A page with a small receive buffer sends messages that are each
    // refused, and reads none of the refusals.
    Socket tcpSocket(server.port(), std::chrono::seconds(15), 4096);
    websocket::stream<tcp::socket&> ws(tcpSocket.socket);
    ws.handshake("127.0.0.1:" + std::to_string(server.port()), "/ws");
    const long before = residentKiB(server.pid());
    long peak = before;
    beast::error_code ec;
    constexpr int kMessages = 1000000;
    int sent = 0;
    const auto start = Clock::now();
    for (; sent < kMessages && !ec && secondsSince(start) < 60; ++sent) {
        ws.write(net::buffer(std::string("{}")), ec);
        if (sent % 20000 == 0) peak = std::max(peak, residentKiB(server.pid()));
    }
    peak = std::max(peak, residentKiB(server.pid()));
    std::cout << "refusal flood: " << sent << " messages sent, server resident " << before << " KiB, at most " << peak
              << " KiB" << std::endl;
    // The server ends the connection: the client's writes fail before all
    // of them are sent, or its reads end after what was queued before.
    const bool ended = ec || tcpSocket.closedByServer();
    EXPECT_TRUE(ended) << sent << " sent; " << ec.message();
    if (kFreedMemoryIsReturned) {
        EXPECT_LT(peak - before, 16 * 1024) << before << " KiB, then " << peak << " KiB";
    }
    // Everyone else is served as before.
    EXPECT_EQ(get(server.port(), "/api/games").result(), http::status::ok);
}

TEST(HardeningOnLoopback, ConnectionsPastTheServersLimitAreRefusedAtOnceAndHoldNoFiles) {
    constexpr int kLimit = 8;
    Server server(std::nullopt, {"--max-connections", std::to_string(kLimit), "--max-connections-per-address", "1000"});
    // Connections that send nothing hold the server's places.
    std::vector<std::unique_ptr<Socket>> held;
    for (int i = 0; i < kLimit; ++i) held.push_back(std::make_unique<Socket>(server.port()));
    // Each held connection is taken before the next test connection: the
    // server has seen them once its answer to one more comes.
    const std::size_t filesHeld = [&] {
        Socket probe(server.port());
        probe.send("GET /api/games HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        const std::string answer = probe.readAll();
        EXPECT_EQ(answer.rfind("HTTP/1.1 503", 0), 0u) << answer;
        EXPECT_NE(answer.find("the server is full"), std::string::npos) << answer;
        return openFiles(server.pid());
    }();
    // Many more, each refused and closed before the next: none stays open.
    std::size_t most = filesHeld;
    for (int i = 0; i < 200; ++i) {
        Socket refused(server.port());
        refused.send("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        const std::string answer = refused.readAll();
        ASSERT_EQ(answer.rfind("HTTP/1.1 503", 0), 0u) << i << ": " << answer;
        most = std::max(most, openFiles(server.pid()));
    }
    std::cout << "refused connections: server open files " << filesHeld << " with the place taken, at most " << most
              << " during 200 refusals\n";
    EXPECT_LE(most, filesHeld + 2);
    // A place freed is taken again.
    held.pop_back();
    const auto start = Clock::now();
    http::status status = http::status::service_unavailable;
    while (status != http::status::ok && secondsSince(start) < 10) status = get(server.port(), "/api/games").result();
    EXPECT_EQ(status, http::status::ok);
}

TEST(HardeningOnLoopback, AnIdleConnectionIsClosedWithinSeconds) {
    Server server;
    const auto start = Clock::now();
    Socket idle(server.port(), std::chrono::seconds(40));
    EXPECT_TRUE(idle.closedByServer());
    const double after = secondsSince(start);
    std::cout << "an idle connection closed after " << after << " s\n";
    EXPECT_GE(after, 4.0);
    EXPECT_LT(after, 20.0);
    // One that answered a request is held as briefly.
    Socket kept(server.port(), std::chrono::seconds(40));
    kept.send("GET /api/games HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    const auto answered = Clock::now();
    const std::string answer = kept.readAll();
    EXPECT_EQ(answer.rfind("HTTP/1.1 200", 0), 0u) << answer;
    EXPECT_LT(secondsSince(answered), 20.0);
}

TEST(HardeningOnLoopback, OutOfOpenFilesTheServerWaitsInsteadOfSpinningAndGoesOn) {
    Server server;
    ASSERT_EQ(get(server.port(), "/api/games").result(), http::status::ok);
    // The server's file limit falls to a few more than it has open: the
    // connections past that wait in the listen queue.
    const rlim_t room = openFiles(server.pid()) + 4;
    const rlimit low{room, room};
    ASSERT_EQ(prlimit(server.pid(), RLIMIT_NOFILE, &low, nullptr), 0);
    std::vector<std::unique_ptr<Socket>> held;
    for (int i = 0; i < 12; ++i) held.push_back(std::make_unique<Socket>(server.port()));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const double cpuBefore = cpuSeconds(server.pid());
    const auto start = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const double used = cpuSeconds(server.pid()) - cpuBefore;
    std::cout << "out of open files: server CPU " << used << " s in " << secondsSince(start) << " s\n";
    // A server retrying at once burns the whole 2 s.
    EXPECT_LT(used, 0.5);
    // The held connections go; the server takes clients again.
    held.clear();
    const auto again = Clock::now();
    http::status status{};
    while (status != http::status::ok && secondsSince(again) < 15) {
        try {
            status = get(server.port(), "/api/games").result();
        } catch (const std::exception&) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    EXPECT_EQ(status, http::status::ok);
}

TEST(HardeningOnLoopback, RequestsPastTheRateOfAnAddressAreAnswered429) {
    Server server(std::nullopt, {"--requests-per-second", "5"});
    // A burst of 4 s worth passes; then the rate holds.
    int ok = 0, slowed = 0;
    for (int i = 0; i < 60; ++i) {
        const auto answer = get(server.port(), "/api/games");
        if (answer.result() == http::status::ok) ++ok;
        if (answer.result() == http::status::too_many_requests) {
            ++slowed;
            EXPECT_EQ(answer[http::field::retry_after], "1");
        }
    }
    EXPECT_GE(ok, 20);
    EXPECT_GE(slowed, 20);
    EXPECT_EQ(ok + slowed, 60);
}

TEST(HardeningOnLoopback, MalformedRequestsAreAnsweredWithAStatusLine) {
    Server server;
    const std::string longHeader = "X-Filler: " + std::string(16 * 1024, 'a') + "\r\n";
    const struct {
        const char* what;
        std::string request;
        const char* status;
    } cases[] = {
        {"garbage", "HELLO THERE\r\n\r\n", "400"},
        {"bad version", "GET / HTTP/9\r\n\r\n", "400"},
        {"header too large", "GET / HTTP/1.1\r\nHost: x\r\n" + longHeader + "\r\n", "431"},
        {"body too large", "POST /api/login HTTP/1.1\r\nHost: x\r\nContent-Length: 100000\r\n\r\n", "413"},
    };
    for (const auto& c : cases) {
        Socket s(server.port());
        s.send(c.request);
        const std::string answer = s.readAll();
        EXPECT_EQ(answer.substr(0, 12), std::string("HTTP/1.1 ") + c.status) << c.what << ": " << answer;
    }
}

TEST(HardeningOnLoopback, KeysSentWithPlayNeverReachTheStream) {
    Server server;
    Client player(server.port());
    // Sent at once after "play", before the game has set its terminal: a
    // terminal still echoing would put them in the stream.
    // (No digit: at the first screen one would start a character whose
    // name the game itself then shows.)
    const std::string marker = "\xc2\x9d" "X;painted\x07" "\xc2\x9b" "Hpainted";
    player.send({{"type", "play"}});
    player.send({{"type", "keys"}, {"data", marker}});
    std::string stream;
    const auto start = Clock::now();
    while (secondsSince(start) < 3)
        if (const auto m = player.next(std::chrono::milliseconds(300)); m && m->binary) stream += m->bytes;
    ASSERT_FALSE(stream.empty());
    EXPECT_EQ(stream.find("painted"), std::string::npos) << stream;
    EXPECT_EQ(stream.find("\xc2\x9d"), std::string::npos);
    EXPECT_EQ(stream.find("\xc2\x9b"), std::string::npos);
}

TEST(HardeningOnLoopback, OneAddressStartsOnlyItsShareOfGamesAndAnAbandonedOneEndsResumable) {
    Server server(std::nullopt, {"--abandoned-seconds", "2"});
    // "Play", then close, again and again: the default share is 5.
    int started = 0;
    json refusal;
    for (int i = 0; i < 8; ++i) {
        Client page(server.port());
        page.send({{"type", "play"}});
        const json answer = page.nextEvent();
        if (answer.value("type", "") == "joined")
            ++started;
        else
            refusal = answer;
        page.close();
    }
    std::cout << "games one address started: " << started << " of 8\n";
    EXPECT_EQ(started, 5);
    EXPECT_NE(refusal.value("message", "").find("this address has all the live games"), std::string::npos)
        << refusal.dump();
    // Without their page they end soon, resumable.
    const auto start = Clock::now();
    json lobby;
    do {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        lobby = json::parse(get(server.port(), "/api/games").body());
    } while (!lobby["live"].empty() && secondsSince(start) < 30);
    EXPECT_TRUE(lobby["live"].empty()) << lobby.dump();
    EXPECT_EQ(lobby["resumable"].size(), 5u) << lobby.dump();
    Client again(server.port());
    again.send({{"type", "play"}});
    EXPECT_EQ(again.nextEvent()["type"], "joined");
}

// Feeds what comes until the last row starts with `text`; false after 10 s.
bool readUntilLastRow(Client& client, server::TerminalModel& model, const std::string& text) {
    const auto start = Clock::now();
    while (model.rowText(25).find(text) != 0) {
        if (secondsSince(start) > 10) return false;
        const auto m = client.next(std::chrono::milliseconds(200));
        if (m && m->binary) model.feed(m->bytes);
    }
    return true;
}

std::string statusLine(pid_t pid, const std::string& name) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);)
        if (line.starts_with(name + ":")) return line;
    return {};
}

TEST(HardeningOnLoopback, AGameCannotOpenASocketRunAProgramOrBeTraced) {
    Server server(std::nullopt, {"--vimba", GAME_STAND_IN});
    Client player(server.port());
    player.send({{"type", "play"}});
    server::TerminalModel screen(25, 80);
    ASSERT_EQ(player.nextEvent(&screen)["role"], "player");
    ASSERT_TRUE(readUntilLastRow(player, screen, "frame 0"));
    const std::vector<pid_t> games = server.games();
    ASSERT_EQ(games.size(), 1u);
    EXPECT_EQ(statusLine(games[0], "NoNewPrivs"), "NoNewPrivs:\t1");
    EXPECT_EQ(statusLine(games[0], "Seccomp"), "Seccomp:\t2");
    for (const auto& [key, what] : {std::pair{"s", "socket"}, {"e", "exec"}, {"t", "trace"}, {"f", "child"}}) {
        player.send({{"type", "keys"}, {"data", key}});
        ASSERT_TRUE(readUntilLastRow(player, screen, what)) << screen.rowText(25);
        EXPECT_EQ(screen.rowText(25).find(std::string(what) + " refused: Operation not permitted"), 0u)
            << screen.rowText(25);
    }
    // The game goes on drawing, and ends as it should.
    player.send({{"type", "keys"}, {"data", "x"}});
    EXPECT_TRUE(readUntilLastRow(player, screen, "frame 1"));
}

// The exit status and what was said on stderr of `command` run by the shell.
std::pair<int, std::string> run(const std::string& command) {
    const fs::path said = fs::temp_directory_path() / ("vimba-hardening-said-" + std::to_string(getpid()));
    const int status = std::system((command + " 2>" + said.string()).c_str());
    std::ifstream in(said);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    fs::remove(said);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text};
}

TEST(HardeningOnLoopback, HelpAndVersionFailWhenTheirOutputCannotBeWritten) {
    for (const char* program : {VIMBA_SERVER_PROGRAM, VIMBA_CLIENT_PROGRAM})
        for (const char* option : {"--help", "--version"})
            for (const char* output : {">&-", ">/dev/full"}) {
                const auto [status, said] = run(std::string(program) + " " + option + " " + output);
                EXPECT_NE(status, 0) << program << " " << option << " " << output;
                EXPECT_NE(said.find("cannot write to stdout"), std::string::npos) << said;
            }
}

TEST(HardeningOnLoopback, ErrorLinesQuoteOutsideTextPrintablyAndNameNoSourceFile) {
    // A title-setting sequence and a C1 CSI in an argument.
    const std::string hostile = "'\x1b]0;X\x07\xc2\x9b" "2J'";
    for (const char* program : {VIMBA_SERVER_PROGRAM, VIMBA_CLIENT_PROGRAM}) {
        const auto [status, said] = run(std::string(program) + " --no-such-option " + hostile);
        EXPECT_EQ(status, 2) << said;
        EXPECT_EQ(said.find('\x1b'), std::string::npos) << program << ": " << said;
        EXPECT_EQ(said.find("\xc2\x9b"), std::string::npos) << program << ": " << said;
    }
    // A port already taken: the system's reason, not Boost's file and line.
    Server first;
    const auto [status, said] = run(std::string(VIMBA_SERVER_PROGRAM) + " --data " + (first.data() / "other").string() +
                                    " --vimba " + VIMBA_PROGRAM + " --listen 127.0.0.1:" + std::to_string(first.port()));
    EXPECT_NE(status, 0);
    EXPECT_NE(said.find("in use"), std::string::npos) << said;
    EXPECT_EQ(said.find(".hpp"), std::string::npos) << said;
    EXPECT_EQ(said.find("system:"), std::string::npos) << said;
}

}  // namespace
