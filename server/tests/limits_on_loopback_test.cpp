// The server's limits against real connections and real game processes on
// loopback: the kernel's limits on a game, the caps on games and on
// connections from one address, a spectator that stops reading, and the
// idle limit. Each step waits for what the game shows, so that a loaded
// machine only makes it slower.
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
using loopback::kPatience;
using loopback::Server;
using loopback::shows;
using nlohmann::json;
using Clock = std::chrono::steady_clock;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kFreedMemoryIsReturned = false;
#else
constexpr bool kFreedMemoryIsReturned = true;
#endif

double secondsSince(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// The next event of `type`, feeding the bytes and passing the other events
// (tones) on the way; null when none comes within kPatience.
json waitForEvent(Client& client, const std::string& type, server::TerminalModel& model) {
    const auto start = Clock::now();
    while (Clock::now() - start < kPatience && client.connected()) {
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

// A key, and what the screen shows once the game has taken it ("": the
// next key's text will tell).
struct Step {
    std::string key;
    std::string shown;
};

// The start of a game: the name given, a race and a profession chosen, the
// first room shown.
std::vector<Step> newCharacter(const std::string& name) {
    std::vector<Step> steps = {{"1", "NIMI:"}};
    for (const char c : name) steps.push_back({std::string(1, c), ""});
    steps.insert(steps.end(), {{"\r", "Rotu"}, {"2", "Ammattisi"}, {"1", "olet oven kohdalla"}});
    return steps;
}

// Types each key and waits for what it shows; false when it does not show.
bool play(Client& player, server::TerminalModel& screen, const std::vector<Step>& steps) {
    for (const Step& step : steps) {
        player.send({{"type", "keys"}, {"data", step.key}});
        if (!step.shown.empty() && !player.feedUntil(screen, [&] { return shows(screen, step.shown); })) {
            ADD_FAILURE() << "after " << step.key << " no " << step.shown << ":\n" << screen.rowText(1);
            return false;
        }
    }
    return true;
}

// A step east ("6") and the game's whole answer to it: the screen changes,
// and what follows the change. `sent` is when the key went.
bool stepEast(Client& player, server::TerminalModel& screen, Clock::time_point* sent = nullptr) {
    server::TerminalModel was(25, 80);
    was.feed(screen.picture());
    player.send({{"type", "keys"}, {"data", "6"}});
    if (sent) *sent = Clock::now();
    return player.feedUntilSettled(screen, [&] { return !loopback::samePicture(was, screen); });
}

// Feeds what comes until the last row reads `text`; false after kPatience.
bool readUntilLastRow(Client& client, server::TerminalModel& model, const std::string& text,
                      std::size_t* bytes = nullptr) {
    return client.feedUntil(model, [&] { return model.rowText(25).find(text) == 0; }, bytes);
}

// The game's recording as the server keeps it, once it ends with `keys`
// (the server has taken them); what it holds after kPatience otherwise.
std::string recordingEndingWith(unsigned short port, const std::string& game, const std::string& keys) {
    const auto start = Clock::now();
    std::string recording;
    while (Clock::now() - start < kPatience) {
        recording = get(port, "/api/games/" + game + "/recording").body();
        if (recording.ends_with(keys)) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return recording;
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

TEST(LimitsOnLoopback, AGameProcessRunsUnderItsLimits) {
    Server server;
    Client player(server.port());
    player.send({{"type", "play"}});
    server::TerminalModel screen(25, 80);
    ASSERT_EQ(player.nextEvent(&screen)["role"], "player");
    // The game has drawn: it runs the program, past the limits set before it.
    ASSERT_TRUE(player.feedUntil(screen, [&] { return shows(screen, "1=Pelaa"); })) << screen.rowText(1);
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

// The game of whichever process holds `recording` as its descriptor 4.
pid_t gameHolding(const Server& server, const fs::path& recording) {
    for (const pid_t game : server.games()) {
        std::error_code gone;
        if (fs::read_symlink("/proc/" + std::to_string(game) + "/fd/4", gone) == recording) return game;
    }
    return -1;
}

// Games run as another user only when the server is root; then each holds
// its own recording and reaches nothing else of the data folder.
TEST(LimitsOnLoopback, AGameWritesOnlyTheRecordingItIsHanded) {
    if (geteuid() != 0) GTEST_SKIP() << "the games run as the server's own user";
    Server server(std::nullopt, {"--vimba", GAME_STAND_IN});
    Client other(server.port()), player(server.port());
    server::TerminalModel otherScreen(25, 80), screen(25, 80);
    other.send({{"type", "play"}});
    const std::string victim = other.nextEvent(&otherScreen)["game"].get<std::string>() + ".rec";
    ASSERT_TRUE(readUntilLastRow(other, otherScreen, "frame 0"));
    player.send({{"type", "play"}});
    const std::string own = player.nextEvent(&screen)["game"].get<std::string>() + ".rec";
    ASSERT_TRUE(readUntilLastRow(player, screen, "frame 0"));
    const fs::path recordings = fs::canonical(server.data() / "recordings");
    const pid_t victimGame = gameHolding(server, recordings / victim);
    ASSERT_GT(victimGame, 0);
    ASSERT_GT(gameHolding(server, recordings / own), 0);

    const struct {
        std::string keys;
        const char* verb;
    } attempts[] = {
        {"cnew.rec\r", "create"},                                        // a file of its own beside the recordings
        {"o" + victim + "\r", "open"},                                   // another game's recording by name
        {"o/proc/" + std::to_string(victimGame) + "/fd/4\r", "open"},   // or through that game's descriptor
    };
    // Within the key burst a game takes at once (about 60 bytes).
    int frame = 0;
    for (const auto& attempt : attempts) {
        // A fresh frame first, so that the last row is this attempt's answer.
        player.send({{"type", "keys"}, {"data", "x"}});
        ASSERT_TRUE(readUntilLastRow(player, screen, "frame " + std::to_string(++frame)));
        player.send({{"type", "keys"}, {"data", attempt.keys}});
        ASSERT_TRUE(readUntilLastRow(player, screen, std::string(attempt.verb) + " ")) << attempt.keys;
        EXPECT_EQ(screen.rowText(25).find(std::string(attempt.verb) + " refused"), 0u)
            << attempt.keys << ": " << screen.rowText(25);
    }
    player.send({{"type", "keys"}, {"data", "w"}});
    ASSERT_TRUE(readUntilLastRow(player, screen, "write "));
    EXPECT_EQ(screen.rowText(25).find("write done"), 0u) << screen.rowText(25);
    EXPECT_EQ(fs::file_size(recordings / own), 9u);
    EXPECT_EQ(fs::file_size(recordings / victim), 0u);
    EXPECT_FALSE(fs::exists(recordings / "new.rec"));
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
    ASSERT_TRUE(play(first, firstScreen, newCharacter("Q")));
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

    // A spectator with a small receive buffer takes its picture, then reads
    // nothing while the player goes on.
    Client spectator(server.port(), "", 4096);
    spectator.send({{"type", "watch"}, {"game", joined["game"]}});
    server::TerminalModel watched(25, 80);
    ASSERT_EQ(spectator.nextEvent(&watched)["role"], "spectator");
    const long residentBefore = residentKiB(server.pid());

    // Each key draws a frame of some 100 KB; keys are paced under the key
    // rate limit, so that none is dropped. Every frame comes to the player:
    // one held by the spectator would wait for ever.
    int frame = 0;
    std::size_t bytes = 0;
    auto lastKey = Clock::now();
    while (frame < 50) {
        std::this_thread::sleep_until(lastKey + std::chrono::milliseconds(40));
        lastKey = Clock::now();
        player.send({{"type", "keys"}, {"data", "x"}});
        ++frame;
        ASSERT_TRUE(readUntilLastRow(player, screen, "frame " + std::to_string(frame), &bytes)) << frame;
    }
    const long residentAfter = residentKiB(server.pid());
    ASSERT_GT(bytes, 4u << 20);

    // What the spectator did not take was not kept for it. (AddressSanitizer
    // holds freed memory back on purpose: there it cannot be seen.)
    if (kFreedMemoryIsReturned) {
        EXPECT_LT(residentAfter - residentBefore, static_cast<long>(bytes / 1024 / 4))
            << residentBefore << " KiB, then " << residentAfter << " KiB";
    }

    // Reading again, the spectator gets a fresh picture, not the backlog.
    std::size_t caughtUp = 0;
    EXPECT_TRUE(readUntilLastRow(spectator, watched, "frame " + std::to_string(frame), &caughtUp))
        << watched.rowText(25);
    EXPECT_LT(caughtUp, bytes / 2);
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
    Clock::time_point lastKey;
    ASSERT_TRUE(play(player, before, newCharacter("Leo")));
    ASSERT_TRUE(stepEast(player, before));
    ASSERT_TRUE(stepEast(player, before, &lastKey));

    // What the game writes as it ends (the line saying how to continue) is
    // not part of the picture it comes back with.
    server::TerminalModel leaving(25, 80);
    const json ended = waitForEvent(player, "ended", leaving);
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
    back.feedUntil(after, [&] { return loopback::samePicture(before, after); });
    expectSamePicture(before, after);
    back.send({{"type", "keys"}, {"data", "4"}});
    const std::string recording = recordingEndingWith(server.port(), game, "6\n6\n4\n");
    EXPECT_TRUE(recording.ends_with("6\n6\n4\n")) << recording;
}

}  // namespace
