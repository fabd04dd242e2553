// The daily game with the real vimba: two accounts start from the same
// clock, the day's; asked for again the run continues; once its player
// ends it, a second ranked run the same day is refused; a clock set back
// gives no second run; nobody else sees a daily game live that day.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <fstream>
#include <set>

#include "console/recording.hpp"
#include "players_fixture.hpp"
#include "server/players/daily_game.hpp"
#include "server/play/lobby.hpp"
#include "server/players/player_games.hpp"

namespace {

using namespace players_test;

// The clock is the second line of a recording. A file that is missing or ends after its header
// gives an empty string, which the wait below takes as "not yet written".
std::string clockLine(const fs::path& recording) {
    std::ifstream in(recording);
    std::string header, clock;
    std::getline(in, header);
    std::getline(in, clock);
    return clock;
}

TEST(DailyGame, TwoAccountsOneStartAndOneRankedRunADay) {
    PlayersFixture f;
    f.play->settings.vimba = VIMBA_PROGRAM;
    const server::Account alice = *f.store->createAccount("Alice", "alice", "h", 0);
    const server::Account bob = *f.store->createAccount("Bob", "bob", "h", 0);
    const std::int64_t now = std::time(nullptr);
    const std::int64_t today = server::dayNumber(now);

    std::vector<std::string> ids;
    for (const server::Account& a : {alice, bob}) {
        auto opened = server::openAccountGame(*f.play, *f.players, a, server::kDailyBoard, now);
        ASSERT_TRUE(std::holds_alternative<server::NewGame>(opened)) << std::get<server::Refusal>(opened).message;
        ids.push_back(std::get<server::NewGame>(opened).game->id());
    }
    // Asked for again while the run goes on: the same run, continued.
    auto again = server::openAccountGame(*f.play, *f.players, alice, server::kDailyBoard, now);
    ASSERT_TRUE(std::holds_alternative<server::NewGame>(again)) << std::get<server::Refusal>(again).message;
    EXPECT_EQ(std::get<server::NewGame>(again).game->id(), ids[0]);
    // The next day is another day, with another start.
    auto tomorrow = server::openAccountGame(*f.play, *f.players, alice, server::kDailyBoard, now + 86400);
    ASSERT_TRUE(std::holds_alternative<server::NewGame>(tomorrow));
    ids.push_back(std::get<server::NewGame>(tomorrow).game->id());
    // The clock set back a day: that day seems new, but the account has
    // played a later one, which is what it gets.
    auto yesterday = server::openAccountGame(*f.play, *f.players, alice, server::kDailyBoard, now - 86400);
    ASSERT_TRUE(std::holds_alternative<server::NewGame>(yesterday));
    EXPECT_EQ(std::get<server::NewGame>(yesterday).game->id(), ids[2]);
    EXPECT_FALSE(f.store->claimDailyGame("00000000000000ff", {alice.id, server::kDailyBoard, today - 1}));
    EXPECT_TRUE(f.store->claimDailyGame("00000000000000ff", {bob.id, server::kDailyBoard, today + 1}));
    // A free game is not held to the day.
    auto free = server::openAccountGame(*f.play, *f.players, alice, server::kFreeBoard, now);
    ASSERT_TRUE(std::holds_alternative<server::NewGame>(free));
    const std::string freeId = std::get<server::NewGame>(free).game->id();
    EXPECT_TRUE(std::holds_alternative<server::Refusal>(server::openAccountGame(*f.play, *f.players, alice, "weekly", now)));

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline &&
           std::any_of(ids.begin(), ids.end(),
                       [&](const std::string& id) { return clockLine(f.recordings->fileFor(id)).empty(); }))
        f.io.run_for(std::chrono::milliseconds(20));
    const std::string day = "clock " + con::recording::clockText(server::dailyClock(f.players->dailyKey, today));
    EXPECT_EQ(clockLine(f.recordings->fileFor(ids[0])), day);
    EXPECT_EQ(clockLine(f.recordings->fileFor(ids[1])), day);
    EXPECT_EQ(clockLine(f.recordings->fileFor(ids[2])),
              "clock " + con::recording::clockText(server::dailyClock(f.players->dailyKey, today + 1)));
    EXPECT_EQ(f.store->owner(ids[1])->account, bob.id);
    EXPECT_EQ(f.store->owner(ids[1])->day, today);

    // Nobody else sees or watches a daily game before its day is over.
    std::set<std::string> listed;
    const nlohmann::json lobby = server::lobbyJson(*f.play, [&](const std::string& game, nlohmann::json& entry) { return server::describeOwner(*f.store, game, entry); });
    for (const auto& entry : lobby["live"]) listed.insert(entry["id"].get<std::string>());
    EXPECT_EQ(listed, std::set<std::string>{freeId});
    EXPECT_FALSE(server::watchable(*f.store, ids[0], now));
    EXPECT_TRUE(server::watchable(*f.store, ids[0], now + 86400));
    EXPECT_TRUE(server::watchable(*f.store, freeId, now));

    // Ended by its player, the day's run is spent.
    EXPECT_TRUE(server::endAccountRun(*f.play, *f.store, bob, ids[0]).has_value()) << "not Bob's run";
    EXPECT_FALSE(server::endAccountRun(*f.play, *f.store, alice, ids[0]).has_value());
    while (f.play->live.contains(ids[0]) && std::chrono::steady_clock::now() < deadline + std::chrono::seconds(5)) {
        server::reapGames(*f.play);
        f.io.run_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(f.games->find(ids[0])->status, server::GameStatus::finished);
    EXPECT_EQ(f.games->find(ids[0])->figures.outcome, server::kEndedByChoice);
    auto spent = server::openAccountGame(*f.play, *f.players, alice, server::kDailyBoard, now);
    ASSERT_TRUE(std::holds_alternative<server::Refusal>(spent));
    EXPECT_NE(std::get<server::Refusal>(spent).message.find("daily"), std::string::npos);

    for (const auto& [id, game] : f.play->live) game->kill();
    while (!f.play->live.empty() && std::chrono::steady_clock::now() < deadline + std::chrono::seconds(5)) {
        server::reapGames(*f.play);
        f.io.run_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(f.play->live.empty());
}

// A player who keeps spectators away has that in every game, at once in
// the live ones and from the start in new ones.
TEST(PlayerGames, APlayerWhoKeepsSpectatorsAwayHasThatInEveryGame) {
    PlayersFixture f;
    f.play->settings.vimba = VIMBA_PROGRAM;
    const auto made = f.send(http::verb::post, "/api/register", R"({"name":"Alice","password":"correct horse"})");
    const std::string cookie = cookieOf(made);
    const server::Account alice = *f.store->accountByKey("alice");
    const std::int64_t now = std::time(nullptr);
    auto first = server::openAccountGame(*f.play, *f.players, alice, server::kFreeBoard, now);
    ASSERT_TRUE(std::holds_alternative<server::NewGame>(first));
    const auto live = std::get<server::NewGame>(first).game;
    EXPECT_TRUE(live->takesSpectators());

    EXPECT_EQ(f.send(http::verb::post, "/api/me/spectators", R"({"allowed":false})", cookie).result(), http::status::ok);
    EXPECT_FALSE(live->takesSpectators());
    EXPECT_NE(f.send(http::verb::get, "/api/me", "", cookie).body().find(R"("spectators":false)"), std::string::npos);
    auto second = server::openAccountGame(*f.play, *f.players, alice, server::kFreeBoard, now);
    ASSERT_TRUE(std::holds_alternative<server::NewGame>(second));
    EXPECT_FALSE(std::get<server::NewGame>(second).game->takesSpectators());
    EXPECT_EQ(f.send(http::verb::post, "/api/me/spectators", R"({"allowed":false})").result(), http::status::unauthorized);

    EXPECT_EQ(f.send(http::verb::post, "/api/me/spectators", R"({"allowed":true})", cookie).result(), http::status::ok);
    EXPECT_TRUE(live->takesSpectators());
    for (const auto& [id, game] : f.play->live) game->kill();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!f.play->live.empty() && std::chrono::steady_clock::now() < deadline) {
        server::reapGames(*f.play);
        f.io.run_for(std::chrono::milliseconds(20));
    }
}

}  // namespace
