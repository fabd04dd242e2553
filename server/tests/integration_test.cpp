// The real server on a loopback port with a fresh data folder, and WebSocket
// clients: a player and a late spectator see the same picture; a dropped
// player comes back with its token; bad input gets an error and changes
// nothing; Esc only pauses a game, "end" ends it; a page of another origin
// is turned away. Each step waits for what it expects to see, so that a
// loaded machine only makes it slower.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <thread>

#include "loopback_harness.hpp"

namespace {

namespace fs = std::filesystem;
namespace http = boost::beast::http;
using loopback::Client;
using loopback::expectSamePicture;
using loopback::get;
using loopback::kPatience;
using loopback::samePicture;
using loopback::Server;
using loopback::shows;
using server_test::ScratchFolder;
using nlohmann::json;

TEST(ServerOnLoopback, APlayerAndALateSpectatorSeeTheSamePicture) {
    Server server;
    Client player(server.port());
    ASSERT_TRUE(player.connected());
    player.send({{"type", "play"}});
    server::TerminalModel playerScreen(25, 80);
    const json joined = player.nextEvent(&playerScreen);
    ASSERT_EQ(joined["type"], "joined");
    ASSERT_EQ(joined["role"], "player");
    const std::string game = joined["game"];
    for (const char* key : {"1", "Q", "Z", "X", "\r"}) player.send({{"type", "keys"}, {"data", key}});
    ASSERT_TRUE(
        player.feedUntilSettled(playerScreen, [&] { return playerScreen.rowText(1).find("Rotu") != std::string::npos; }))
        << playerScreen.rowText(1);

    Client spectator(server.port());
    spectator.send({{"type", "watch"}, {"game", game}});
    server::TerminalModel watched(25, 80);
    const json watching = spectator.nextEvent(&watched);
    EXPECT_EQ(watching["role"], "spectator");
    EXPECT_FALSE(watching.contains("token"));
    spectator.feedUntil(watched, [&] { return samePicture(playerScreen, watched); });
    expectSamePicture(playerScreen, watched);

    player.send({{"type", "keys"}, {"data", "2"}});
    ASSERT_TRUE(player.feedUntilSettled(playerScreen, [&] { return shows(playerScreen, "Ammattisi"); }));
    spectator.feedUntil(watched, [&] { return samePicture(playerScreen, watched); });
    expectSamePicture(playerScreen, watched);

    // The lobby's figures are the game's own word of its progress, which
    // follows the frame: asked again until it has come.
    json lobby;
    for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
         std::chrono::steady_clock::now() < until;) {
        lobby = json::parse(get(server.port(), "/api/games").body());
        if (lobby["live"].size() == 1 && lobby["live"][0]["keys"] == 6) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_EQ(lobby["live"].size(), 1u);
    EXPECT_EQ(lobby["live"][0]["id"], game);
    EXPECT_EQ(lobby["live"][0]["spectators"], 1);
    EXPECT_EQ(lobby["live"][0]["keys"], 6) << lobby.dump();
    EXPECT_EQ(lobby["live"][0]["name"], "QZX");
    EXPECT_FALSE(lobby["live"][0].contains("outcome"));

    // The player's page goes; the game waits; the token brings it back with
    // the picture as it stands. A wrong token gets nothing.
    player.close();
    Client stranger(server.port());
    stranger.send({{"type", "resume"}, {"game", game}, {"token", std::string(32, '0')}});
    EXPECT_EQ(stranger.nextEvent()["type"], "error");
    Client back(server.port());
    back.send({{"type", "resume"}, {"game", game}, {"token", joined["token"]}});
    server::TerminalModel again(25, 80);
    EXPECT_EQ(back.nextEvent(&again)["role"], "player");
    back.feedUntil(again, [&] { return samePicture(playerScreen, again); });
    expectSamePicture(playerScreen, again);

    // The player turns watching off: the spectator is told and let go.
    back.send({{"type", "spectators"}, {"allowed", false}});
    EXPECT_EQ(spectator.nextEvent()["type"], "error");
    Client late(server.port());
    late.send({{"type", "watch"}, {"game", game}});
    EXPECT_EQ(late.nextEvent()["type"], "error");
}

TEST(ServerOnLoopback, BadInputGetsAnErrorAndChangesNothing) {
    Server server;
    Client client(server.port());
    for (const json& bad : {json{{"type", "fly"}}, json{{"type", "watch"}, {"game", "../../etc/passwd"}},
                            json{{"type", "watch"}, {"game", "0123456789abcdef"}},
                            json{{"type", "resume"}, {"game", "0123456789abcdef"}, {"token", std::string(32, 'a')}}}) {
        client.send(bad);
        const json answer = client.nextEvent();
        EXPECT_EQ(answer.value("type", ""), "error") << bad.dump() << " " << answer.dump();
    }
    client.send({{"type", "keys"}, {"data", "6"}});  // without a game: dropped, no answer
    client.sendRaw("{not json");
    EXPECT_EQ(client.nextEvent()["type"], "error");
    client.sendRaw("\x01\x02", true);
    EXPECT_EQ(client.nextEvent()["type"], "error");
    client.sendRaw(std::string(100000, 'x'));
    EXPECT_FALSE(client.next());  // too big: the connection is closed
    EXPECT_EQ(json::parse(get(server.port(), "/api/games").body())["live"].size(), 0u);
    for (const char* target : {"/api/games/../../etc/passwd", "/api/games/0123456789abcdef", "/etc/passwd",
                               "/api/games/0123456789abcdef/recording", "/xterm/../../server.db"})
        EXPECT_EQ(get(server.port(), target).result(), http::status::not_found) << target;
    EXPECT_EQ(get(server.port(), "/").result(), http::status::ok);
    const auto icon = get(server.port(), "/favicon.ico");
    EXPECT_EQ(icon.result(), http::status::ok);
    EXPECT_EQ(icon[http::field::content_type], "image/x-icon");
    EXPECT_TRUE(fs::is_directory(server.data() / "recordings"));
    EXPECT_TRUE(fs::is_empty(server.data() / "recordings"));
}

// Types `key` and takes the game's whole answer: the screen changes, and
// what follows the change.
bool typeAndSeeAnswer(Client& player, server::TerminalModel& screen, const std::string& key) {
    server::TerminalModel was(25, 80);
    was.feed(screen.picture());
    player.send({{"type", "keys"}, {"data", key}});
    return player.feedUntilSettled(screen, [&] { return !samePicture(was, screen); });
}

TEST(ServerOnLoopback, AKilledServerLosesNoKeyAndItsGamesGoOnAfterARestart) {
    const ScratchFolder data;
    std::string game, token;
    server::TerminalModel before(25, 80);
    const std::vector<std::string> keys = {"1", "L", "e", "o", "\r", "2", "1", "6", "6"};
    {
        Server first(data.path());
        Client player(first.port());
        player.send({{"type", "play"}});
        const json joined = player.nextEvent(&before);
        ASSERT_EQ(joined["role"], "player");
        game = joined["game"];
        token = joined["token"];
        // Each key answered before the next, so that the server has taken
        // them all when it is killed.
        for (const std::string& key : keys) ASSERT_TRUE(typeAndSeeAnswer(player, before, key)) << key;
        first.stop(SIGKILL);
    }
    Server second(data.path());
    // The game's process ends with its terminal; the restarted server lists
    // it once it has.
    json resumable;
    for (const auto start = std::chrono::steady_clock::now();
         resumable.empty() && std::chrono::steady_clock::now() - start < kPatience;) {
        const auto lobby = json::parse(get(second.port(), "/api/games").body());
        if (!lobby["resumable"].empty()) resumable = lobby["resumable"][0];
        if (resumable.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_FALSE(resumable.empty());
    EXPECT_EQ(resumable["id"], game);
    EXPECT_EQ(resumable["name"], "Leo");
    EXPECT_EQ(resumable["keys"], keys.size());
    const std::string recording = get(second.port(), "/api/games/" + game + "/recording").body();
    EXPECT_NE(recording.find("L\ne\no\nEnter\n2\n1\n6\n6\n"), std::string::npos) << recording;

    Client back(second.port());
    back.send({{"type", "resume"}, {"game", game}, {"token", token}});
    server::TerminalModel after(25, 80);
    ASSERT_EQ(back.nextEvent(&after)["role"], "player");
    back.feedUntil(after, [&] { return samePicture(before, after); });
    expectSamePicture(before, after);
    // The game goes on, into the same recording.
    ASSERT_TRUE(typeAndSeeAnswer(back, after, "4"));
    const std::string longer = get(second.port(), "/api/games/" + game + "/recording").body();
    EXPECT_TRUE(longer.ends_with("6\n6\n4\n")) << longer;
}

// Esc pauses a server game as it does at home: the game is resumable, not
// ranked, and goes on from the picture it had, its last Esc dropped; only
// its player's "end" ends the run, for good.
TEST(ServerOnLoopback, EscPausesAGameAndOnlyEndEndsIt) {
    Server server;
    Client player(server.port());
    player.send({{"type", "play"}});
    server::TerminalModel before(25, 80);
    const json joined = player.nextEvent(&before);
    ASSERT_EQ(joined["role"], "player");
    const std::string game = joined["game"], token = joined["token"];
    for (const char* key : {"1", "L", "e", "o", "\r", "2", "1", "6"}) ASSERT_TRUE(typeAndSeeAnswer(player, before, key)) << key;
    player.send({{"type", "keys"}, {"data", "\x1b"}});
    server::TerminalModel quit(25, 80);
    const json paused = player.nextEvent(&quit);
    EXPECT_EQ(paused["type"], "ended");
    EXPECT_EQ(paused["state"], "resumable");
    EXPECT_FALSE(paused.contains("outcome"));
    for (int row = 1; row <= 25; ++row)
        EXPECT_EQ(quit.rowText(row).find("--resume"), std::string::npos) << "the game's own end line: " << quit.rowText(row);
    const auto lobby = json::parse(get(server.port(), "/api/games").body());
    ASSERT_EQ(lobby["resumable"].size(), 1u) << lobby.dump();
    EXPECT_EQ(lobby["resumable"][0]["id"], game);
    EXPECT_TRUE(lobby["finished"].empty()) << lobby.dump();

    Client back(server.port());
    back.send({{"type", "resume"}, {"game", game}, {"token", token}});
    server::TerminalModel after(25, 80);
    ASSERT_EQ(back.nextEvent(&after)["role"], "player");
    back.feedUntil(after, [&] { return samePicture(before, after); });
    expectSamePicture(before, after);
    const std::string recording = get(server.port(), "/api/games/" + game + "/recording").body();
    EXPECT_TRUE(recording.ends_with("\n1\n6\n")) << "the Esc is dropped: " << recording;

    // Ended by someone without the token: refused; by its player: finished.
    Client stranger(server.port());
    stranger.send({{"type", "end"}, {"game", game}, {"token", std::string(32, '0')}});
    EXPECT_EQ(stranger.nextEvent()["type"], "error");
    Client ender(server.port());
    ender.send({{"type", "end"}, {"game", game}, {"token", token}});
    const json over = back.nextEvent(&after);
    EXPECT_EQ(over["type"], "ended");
    EXPECT_EQ(over["state"], "finished");
    EXPECT_EQ(over["outcome"], "ended");
    EXPECT_EQ(ender.nextEvent()["outcome"], "ended");
    Client again(server.port());
    again.send({{"type", "resume"}, {"game", game}, {"token", token}});
    EXPECT_EQ(again.nextEvent()["type"], "error");
    const auto listed = json::parse(get(server.port(), "/api/games").body());
    EXPECT_TRUE(listed["resumable"].empty()) << listed.dump();
    ASSERT_EQ(listed["finished"].size(), 1u) << listed.dump();
    EXPECT_EQ(listed["finished"][0]["outcome"], "ended");
    again.send({{"type", "end"}, {"game", game}, {"token", token}});
    EXPECT_EQ(again.nextEvent()["type"], "error") << "an ended run ends once";
}

// A game asked for in English is played in English, says so when the server
// stops, and is English again when it is continued after the restart.
TEST(ServerOnLoopback, AnEnglishGameStaysEnglishAfterARestart) {
    const fs::path data = fs::temp_directory_path() / ("vimba-server-english-" + std::to_string(getpid()));
    std::string game, token;
    server::TerminalModel before(25, 80);
    {
        Server first(data);
        Client finnish(first.port());
        finnish.send({{"type", "play"}});
        server::TerminalModel finnishScreen(25, 80);
        ASSERT_EQ(finnish.nextEvent(&finnishScreen)["role"], "player");
        Client player(first.port());
        player.send({{"type", "play"}, {"language", "en"}});
        const json joined = player.nextEvent(&before);
        ASSERT_EQ(joined["role"], "player");
        game = joined["game"];
        token = joined["token"];
        for (const char* key : {"1", "A", "d", "a", "\r"}) {
            for (auto* client : {&finnish, &player}) client->send({{"type", "keys"}, {"data", key}});
            finnish.drain(finnishScreen, std::chrono::milliseconds(150));
            player.drain(before, std::chrono::milliseconds(150));
        }
        EXPECT_NE(before.rowText(1).find("Race"), std::string::npos) << before.rowText(1);
        EXPECT_NE(finnishScreen.rowText(1).find("Rotu"), std::string::npos) << finnishScreen.rowText(1);
        const auto lobby = json::parse(get(first.port(), "/api/games").body());
        ASSERT_EQ(lobby["live"].size(), 2u);
        for (const json& g : lobby["live"]) EXPECT_EQ(g["language"], g["id"] == game ? "en" : "fi");

        first.stop(SIGTERM);
        // Whatever the stopped game wrote last is no part of its picture.
        const json ended = player.nextEvent();
        EXPECT_EQ(ended["type"], "ended");
        EXPECT_EQ(ended["state"], "resumable");
        EXPECT_EQ(ended["serverStopping"], true);
    }
    Server second(data);
    Client back(second.port());
    back.send({{"type", "resume"}, {"game", game}, {"token", token}});
    server::TerminalModel after(25, 80);
    ASSERT_EQ(back.nextEvent(&after)["role"], "player");
    back.drain(after, std::chrono::milliseconds(1000));
    expectSamePicture(before, after);
    second.stop(SIGTERM);
    fs::remove_all(data);
}

TEST(ServerOnLoopback, APageOfAnotherOriginIsTurnedAway) {
    Server server;
    EXPECT_FALSE(Client(server.port(), "http://elsewhere.example").connected());
    // The server's own origin, port included, is accepted, so the refusal above is for the foreign
    // origin and not for naming one at all.
    EXPECT_TRUE(Client(server.port(), "http://127.0.0.1:" + std::to_string(server.port())).connected());
}

}  // namespace
