// The server's limits against real connections and real game processes on
// loopback: the kernel's limits on a game, the caps on games and on
// connections from one address, a spectator that stops reading, and the
// idle limit.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "loopback_harness.hpp"

namespace {

namespace fs = std::filesystem;
namespace http = boost::beast::http;
using loopback::Client;
using loopback::expectSamePicture;
using loopback::get;
using loopback::Server;
using nlohmann::json;
using Clock = std::chrono::steady_clock;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kFreedMemoryIsReturned = false;
#else
constexpr bool kFreedMemoryIsReturned = true;
#endif

double secondsSince(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// The next event of `type`, feeding the bytes and passing the other events
// (tones) on the way; null when none comes within `timeout`.
json waitForEvent(Client& client, const std::string& type, server::TerminalModel& model,
                  std::chrono::seconds timeout = std::chrono::seconds(10)) {
    const auto start = Clock::now();
    while (Clock::now() - start < timeout) {
        const auto m = client.next(std::chrono::milliseconds(200));
        if (!m) continue;
        if (m->binary) {
            model.feed(m->bytes);
            continue;
        }
        const json event = json::parse(m->bytes);
        if (event.value("type", "") == type) return event;
    }
    return {};
}

void type(Client& player, server::TerminalModel& screen, const std::vector<std::string>& keys) {
    for (const std::string& key : keys) {
        player.send({{"type", "keys"}, {"data", key}});
        player.drain(screen, std::chrono::milliseconds(150));
    }
}

// Feeds what comes until the last row reads `text`; false after `timeout`.
bool readUntilLastRow(Client& client, server::TerminalModel& model, const std::string& text,
                      std::size_t* bytes = nullptr, std::chrono::seconds timeout = std::chrono::seconds(10)) {
    const auto start = Clock::now();
    while (model.rowText(25).find(text) != 0) {
        if (Clock::now() - start > timeout) return false;
        const auto m = client.next(std::chrono::milliseconds(200));
        if (!m || !m->binary) continue;
        model.feed(m->bytes);
        if (bytes) *bytes += m->bytes.size();
    }
    return true;
}

// "Max open files  16  16  files" and the like, by name: soft and hard.
std::map<std::string, std::pair<std::string, std::string>> processLimits(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/limits");
    std::map<std::string, std::pair<std::string, std::string>> limits;
    std::string line;
    std::getline(in, line);  // the heading
    while (std::getline(in, line)) {
        // The name is padded to the soft limit's column.
        const std::size_t values = line.find_first_not_of(' ', line.find("  "));
        std::istringstream rest(line.substr(values));
        std::string soft, hard;
        rest >> soft >> hard;
        limits[line.substr(0, line.find("  "))] = {soft, hard};
    }
    return limits;
}

long residentKiB(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);)
        if (line.starts_with("VmRSS:")) return std::stol(line.substr(6));
    return -1;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

TEST(LimitsOnLoopback, AGameProcessRunsUnderItsLimits) {
    Server server;
    Client player(server.port());
    player.send({{"type", "play"}});
    server::TerminalModel screen(25, 80);
    ASSERT_EQ(player.nextEvent(&screen)["role"], "player");
    // The game has drawn: it runs the program, past the limits set before it.
    player.drain(screen);
    const std::vector<pid_t> games = server.games();
    ASSERT_EQ(games.size(), 1u);
    const pid_t game = games[0];
    EXPECT_EQ(fs::read_symlink("/proc/" + std::to_string(game) + "/exe"), fs::canonical(VIMBA_PROGRAM));

    const auto limits = processLimits(game);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Max cpu time", "3600"},
        {"Max file size", "67108864"},
        {"Max core file size", "0"},
        {"Max processes", "0"},
        {"Max open files", "16"},
#if !defined(__SANITIZE_ADDRESS__)
        // A game built with AddressSanitizer gets no address-space limit.
        {"Max address space", "268435456"},
#endif
    };
    for (const auto& [name, value] : expected) {
        ASSERT_TRUE(limits.contains(name)) << name;
        EXPECT_EQ(limits.at(name).first, value) << name;
        EXPECT_EQ(limits.at(name).second, value) << name << ": the game could raise it";
    }
    // Started by root, the game is not root.
    if (geteuid() == 0) {
        std::ifstream status("/proc/" + std::to_string(game) + "/status");
        std::string line;
        while (std::getline(status, line) && !line.starts_with("Uid:")) {
        }
        std::istringstream ids(line.substr(4));
        for (std::string id; ids >> id;) EXPECT_NE(id, "0") << line;
    }
}

TEST(LimitsOnLoopback, AGameCannotStartAChild) {
    Server server(std::nullopt, {"--vimba", GAME_STAND_IN});
    Client player(server.port());
    player.send({{"type", "play"}});
    server::TerminalModel screen(25, 80);
    ASSERT_EQ(player.nextEvent(&screen)["role"], "player");
    ASSERT_TRUE(readUntilLastRow(player, screen, "frame 0"));
    player.send({{"type", "keys"}, {"data", "f"}});
    ASSERT_TRUE(readUntilLastRow(player, screen, "child ")) << screen.rowText(25);
    EXPECT_EQ(screen.rowText(25).find("child refused"), 0u) << screen.rowText(25);
}

TEST(LimitsOnLoopback, ConnectionsFromOneAddressPastTheCapAreRefusedUntilOneCloses) {
    Server server(std::nullopt, {"--max-connections-per-address", "3"});
    std::vector<std::unique_ptr<Client>> open;
    for (int i = 0; i < 3; ++i) {
        open.push_back(std::make_unique<Client>(server.port()));
        ASSERT_TRUE(open.back()->connected()) << i;
    }
    const auto expectRefused = [&server] {
        const Client refused(server.port());
        EXPECT_FALSE(refused.connected());
        EXPECT_EQ(refused.answer().result(), http::status::service_unavailable);
        EXPECT_NE(refused.answer().body().find("no more connections"), std::string::npos) << refused.answer().body();
        const auto page = get(server.port(), "/api/games");
        EXPECT_EQ(page.result(), http::status::service_unavailable);
        EXPECT_EQ(json::parse(page.body()).value("error", ""), "no more connections are taken from this address");
    };
    expectRefused();

    open.front()->close();
    open.erase(open.begin());
    // The server sees the close when it next reads: give it a moment.
    const auto start = Clock::now();
    std::unique_ptr<Client> again;
    while (secondsSince(start) < 10) {
        again = std::make_unique<Client>(server.port());
        if (again->connected()) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(again->connected());
    open.push_back(std::move(again));
    expectRefused();
}

TEST(LimitsOnLoopback, AGamePastTheCapIsRefusedUntilOneEnds) {
    Server server(std::nullopt, {"--max-games", "2"});
    Client first(server.port()), second(server.port()), third(server.port());
    server::TerminalModel firstScreen(25, 80), secondScreen(25, 80), thirdScreen(25, 80);
    first.send({{"type", "play"}});
    ASSERT_EQ(first.nextEvent(&firstScreen)["role"], "player");
    second.send({{"type", "play"}});
    ASSERT_EQ(second.nextEvent(&secondScreen)["role"], "player");
    third.send({{"type", "play"}});
    const json refused = third.nextEvent(&thirdScreen);
    EXPECT_EQ(refused["type"], "error");
    EXPECT_NE(refused.value("message", "").find("all games are taken"), std::string::npos) << refused.dump();
    EXPECT_EQ(json::parse(get(server.port(), "/api/games").body())["live"].size(), 2u);

    // The first player pauses its game (Esc); its place is free.
    type(first, firstScreen, {"1", "Q", "\r", "2", "1"});
    first.send({{"type", "keys"}, {"data", "\x1b"}});
    const json ended = waitForEvent(first, "ended", firstScreen);
    ASSERT_EQ(ended.value("state", ""), "resumable") << ended.dump();
    third.send({{"type", "play"}});
    EXPECT_EQ(third.nextEvent(&thirdScreen)["role"], "player");
    EXPECT_EQ(json::parse(get(server.port(), "/api/games").body())["live"].size(), 2u);
}

TEST(LimitsOnLoopback, ASpectatorThatStopsReadingNeitherSlowsThePlayerNorHoldsItsBytes) {
    Server server(std::nullopt, {"--vimba", GAME_STAND_IN});
    Client player(server.port());
    player.send({{"type", "play"}});
    server::TerminalModel screen(25, 80);
    const json joined = player.nextEvent(&screen);
    ASSERT_EQ(joined["role"], "player");
    ASSERT_TRUE(readUntilLastRow(player, screen, "frame 0"));

    // Each key draws a frame of some 100 KB; keys are paced under the key
    // rate limit, so that none is dropped.
    int frame = 0;
    auto lastKey = Clock::now();
    const auto play = [&](int keys, std::vector<double>& latencies, std::size_t& bytes) {
        for (int i = 0; i < keys; ++i) {
            std::this_thread::sleep_until(lastKey + std::chrono::milliseconds(40));
            lastKey = Clock::now();
            player.send({{"type", "keys"}, {"data", "x"}});
            ++frame;
            ASSERT_TRUE(readUntilLastRow(player, screen, "frame " + std::to_string(frame), &bytes)) << frame;
            latencies.push_back(secondsSince(lastKey));
        }
    };
    std::vector<double> alone, beside;
    std::size_t bytesAlone = 0, bytesBeside = 0;
    play(15, alone, bytesAlone);

    // A spectator with a small receive buffer takes its picture, then reads
    // nothing while the player goes on.
    Client spectator(server.port(), "", 4096);
    spectator.send({{"type", "watch"}, {"game", joined["game"]}});
    server::TerminalModel watched(25, 80);
    ASSERT_EQ(spectator.nextEvent(&watched)["role"], "spectator");
    const long residentBefore = residentKiB(server.pid());
    play(50, beside, bytesBeside);
    const long residentAfter = residentKiB(server.pid());
    ASSERT_GT(bytesBeside, 4u << 20);

    // The player's frames came as fast as before, within a generous margin
    // for a loaded machine; a player held by the spectator would wait for
    // ever.
    EXPECT_LT(median(beside), 4 * median(alone) + 0.05) << median(alone);
    // What the spectator did not take was not kept for it. (AddressSanitizer
    // holds freed memory back on purpose: there it cannot be seen.)
    if (kFreedMemoryIsReturned) {
        EXPECT_LT(residentAfter - residentBefore, static_cast<long>(bytesBeside / 1024 / 4))
            << residentBefore << " KiB, then " << residentAfter << " KiB";
    }

    // Reading again, the spectator gets a fresh picture, not the backlog.
    const std::size_t caughtUp = spectator.drain(watched, std::chrono::milliseconds(500));
    EXPECT_LT(caughtUp, bytesBeside / 2);
    EXPECT_EQ(watched.rowText(25).find("frame " + std::to_string(frame)), 0u) << watched.rowText(25);
    expectSamePicture(screen, watched);
}

TEST(LimitsOnLoopback, AnIdleGameEndsResumableAndGoesOnWithTheSamePicture) {
    Server server(std::nullopt, {"--idle-seconds", "3"});
    Client player(server.port());
    player.send({{"type", "play"}});
    server::TerminalModel before(25, 80);
    const json joined = player.nextEvent(&before);
    ASSERT_EQ(joined["role"], "player");
    const std::string game = joined["game"];
    type(player, before, {"1", "L", "e", "o", "\r", "2", "1", "6", "6"});
    const auto lastKey = Clock::now();

    // What the game writes as it ends (the line saying how to continue) is
    // not part of the picture it comes back with.
    server::TerminalModel leaving(25, 80);
    const json ended = waitForEvent(player, "ended", leaving, std::chrono::seconds(20));
    ASSERT_EQ(ended.value("state", ""), "resumable") << ended.dump();
    EXPECT_GE(secondsSince(lastKey), 2.5);
    const auto lobby = json::parse(get(server.port(), "/api/games").body());
    EXPECT_TRUE(lobby["live"].empty());
    ASSERT_EQ(lobby["resumable"].size(), 1u);
    EXPECT_EQ(lobby["resumable"][0]["id"], game);
    EXPECT_TRUE(server.games().empty());

    Client back(server.port());
    back.send({{"type", "resume"}, {"game", game}, {"token", joined["token"]}});
    server::TerminalModel after(25, 80);
    ASSERT_EQ(back.nextEvent(&after)["role"], "player");
    // Drawn in a moment, well within the idle limit.
    back.drain(after, std::chrono::milliseconds(600));
    expectSamePicture(before, after);
    back.send({{"type", "keys"}, {"data", "4"}});
    back.drain(after);
    const std::string recording = get(server.port(), "/api/games/" + game + "/recording").body();
    EXPECT_TRUE(recording.ends_with("6\n6\n4\n")) << recording;
}

}  // namespace
