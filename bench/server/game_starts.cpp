// What a game's start costs the games already live: LIVE players type at
// human pace (a key every 250-450 ms) while STARTS new games are started
// one after another. One thread, one event loop, so that the driver's own
// work is small beside the server's. Prints JSON: the live players'
// key-to-frame latency before the starts and while they go on (p50, p99,
// each second's p99 and the worst of them), each start's time from the connection to the
// game's first picture (p50, p90), and the server's CPU per start beyond
// what the typing costs. Bounded in count and time; loopback only.
//   game_starts PORT SERVER_PID [LIVE] [STARTS] [SECONDS]
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = net::ip::tcp;
using Clock = std::chrono::steady_clock;
using nlohmann::json;

double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

// utime + stime of the server, in seconds.
double cpuSeconds(int pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::vector<std::string> f;
    for (std::string x; fields >> x;) f.push_back(x);
    return (std::stod(f.at(11)) + std::stod(f.at(12))) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double quantile(std::vector<double> v, double q) {
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(q * static_cast<double>(v.size())))];
}

double rounded(double x) { return std::round(x * 100) / 100; }

struct Page {
    explicit Page(net::io_context& io) : ws(io), timer(io) {}
    websocket::stream<beast::tcp_stream> ws;
    net::steady_timer timer;
    beast::flat_buffer buffer;
    std::optional<Clock::time_point> pending;  // a key sent, its frame not seen yet
};

// A key's answer: when it came (from the start) and how long it took.
struct Sample {
    double at;
    double ms;
};

struct Bench {
    net::io_context io;
    tcp::endpoint server;
    std::vector<std::unique_ptr<Page>> pages;
    std::vector<Sample> samples;
    Clock::time_point begin = Clock::now();
    bool typing = true;
    std::mt19937 random{42};
};

// Connected, handshaken, a game asked for, and its first picture in.
net::awaitable<void> openGame(Bench& bench, Page& page) {
    co_await beast::get_lowest_layer(page.ws).async_connect(bench.server, net::use_awaitable);
    co_await page.ws.async_handshake("127.0.0.1", "/ws", net::use_awaitable);
    const std::string play = json{{"type", "play"}}.dump();
    co_await page.ws.async_write(net::buffer(play), net::use_awaitable);
    bool joined = false;
    for (;;) {
        page.buffer.clear();
        co_await page.ws.async_read(page.buffer, net::use_awaitable);
        if (!page.ws.got_binary()) {
            const json event = json::parse(beast::buffers_to_string(page.buffer.data()));
            if (event.value("type", "") == "joined") joined = true;
            else if (event.value("type", "") == "error") throw std::runtime_error(event.dump());
        } else if (joined) {
            co_return;
        }
    }
}

net::awaitable<void> readFrames(Bench& bench, Page& page) {
    for (;;) {
        page.buffer.clear();
        co_await page.ws.async_read(page.buffer, net::use_awaitable);
        if (page.ws.got_binary() && page.pending) {
            bench.samples.push_back({msSince(bench.begin) / 1000, msSince(*page.pending)});
            page.pending.reset();
        }
    }
}

// The creation of a character, then steps around.
net::awaitable<void> type(Bench& bench, Page& page, std::size_t n) {
    static const std::vector<std::string> kScript = {"1", "B", "e", "n", "\r", "2", "1"};
    static const std::vector<std::string> kMoves = {"4", "6", "8", "2"};
    std::uniform_int_distribution<int> pause(250, 450);
    page.timer.expires_after(std::chrono::milliseconds(pause(bench.random) - 250));
    co_await page.timer.async_wait(net::use_awaitable);
    for (std::size_t k = 0; bench.typing; ++k) {
        const std::string& key = k < kScript.size() ? kScript[k] : kMoves[(k + n) % kMoves.size()];
        const std::string message = json{{"type", "keys"}, {"data", key}}.dump();
        page.pending = Clock::now();
        co_await page.ws.async_write(net::buffer(message), net::use_awaitable);
        page.timer.expires_after(std::chrono::milliseconds(pause(bench.random)));
        co_await page.timer.async_wait(net::use_awaitable);
    }
}

net::awaitable<void> sleepFor(Bench& bench, std::chrono::milliseconds time) {
    net::steady_timer timer(bench.io, time);
    co_await timer.async_wait(net::use_awaitable);
}

json latencies(const std::vector<Sample>& samples, double from, double to) {
    std::vector<double> all;
    std::map<int, std::vector<double>> bySecond;
    for (const Sample& s : samples)
        if (s.at >= from && s.at < to) {
            all.push_back(s.ms);
            bySecond[static_cast<int>(s.at)].push_back(s.ms);
        }
    double worst = 0;
    std::vector<double> each;
    for (const auto& [second, in] : bySecond) {
        worst = std::max(worst, quantile(in, 0.99));
        each.push_back(rounded(quantile(in, 0.99)));
    }
    return {{"keys", all.size()},
            {"p50", rounded(quantile(all, 0.5))},
            {"p99", rounded(quantile(all, 0.99))},
            {"worstSecondP99", rounded(worst)},
            {"eachSecondP99", each}};
}

net::awaitable<void> run(Bench& bench, int pid, std::size_t live, std::size_t starts, int seconds) {
    for (std::size_t n = 0; n < live; ++n) {
        auto& page = *bench.pages.emplace_back(std::make_unique<Page>(bench.io));
        co_await openGame(bench, page);
    }
    for (std::size_t n = 0; n < live; ++n) {
        net::co_spawn(bench.io, readFrames(bench, *bench.pages[n]), net::detached);
        net::co_spawn(bench.io, type(bench, *bench.pages[n], n), net::detached);
    }
    // The typing settles (every character made, the games' first work
    // done), then goes on alone for a while: the floor.
    co_await sleepFor(bench, std::chrono::seconds(8));
    const double quietFrom = msSince(bench.begin) / 1000;
    const double quietCpu = cpuSeconds(pid);
    co_await sleepFor(bench, std::chrono::seconds(seconds));
    const double quietTo = msSince(bench.begin) / 1000;
    const double quietCpuPerSecond = (cpuSeconds(pid) - quietCpu) / (quietTo - quietFrom);

    std::vector<double> startMs;
    const double busyCpu = cpuSeconds(pid);
    for (std::size_t n = 0; n < starts; ++n) {
        auto& page = *bench.pages.emplace_back(std::make_unique<Page>(bench.io));
        const auto t0 = Clock::now();
        co_await openGame(bench, page);
        startMs.push_back(msSince(t0));
    }
    const double busyTo = msSince(bench.begin) / 1000;
    const double startsCpu = cpuSeconds(pid) - busyCpu - quietCpuPerSecond * (busyTo - quietTo);
    bench.typing = false;
    std::cout << json{{"live", live},
                      {"starts", starts},
                      {"quiet", latencies(bench.samples, quietFrom, quietTo)},
                      {"whileStarting", latencies(bench.samples, quietTo, busyTo)},
                      {"startP50", rounded(quantile(startMs, 0.5))},
                      {"startP90", rounded(quantile(startMs, 0.9))},
                      {"startsPerSecond", rounded(static_cast<double>(starts) / (busyTo - quietTo))},
                      {"cpuMsPerStart", rounded(startsCpu * 1000 / static_cast<double>(starts))}}
                     .dump()
              << std::endl;
    bench.io.stop();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: game_starts PORT SERVER_PID [LIVE] [STARTS] [SECONDS]\n";
        return 2;
    }
    Bench bench;
    bench.server = {net::ip::make_address("127.0.0.1"), static_cast<unsigned short>(std::stoi(argv[1]))};
    const int pid = std::stoi(argv[2]);
    const std::size_t live = argc > 3 ? std::stoul(argv[3]) : 1000;
    const std::size_t starts = argc > 4 ? std::stoul(argv[4]) : 100;
    const int seconds = argc > 5 ? std::stoi(argv[5]) : 10;
    int status = 0;
    net::co_spawn(bench.io, run(bench, pid, live, starts, seconds), [&](std::exception_ptr e) {
        if (!e) return;
        try {
            std::rethrow_exception(e);
        } catch (const std::exception& x) {
            std::cerr << "game_starts: " << x.what() << '\n';
        }
        status = 1;
        bench.io.stop();
    });
    bench.io.run();
    return status;
}
