// The caps on live games: an account has its share whatever the address,
// an address its own, and a game continued counts as one started.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>

#include "players_fixture.hpp"
#include "server/players/player_games.hpp"

namespace {

using players_test::PlayersFixture;
namespace http = boost::beast::http;

void endAll(PlayersFixture& f) {
    for (const auto& [id, game] : f.play->live) game->kill();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!f.play->live.empty() && std::chrono::steady_clock::now() < deadline) {
        server::reapGames(*f.play);
        f.io.run_for(std::chrono::milliseconds(20));
    }
}

TEST(GameCaps, AnAccountAndAnAddressEachHaveTheirShareOfLiveGames) {
    PlayersFixture f;
    f.play->settings.vimba = VIMBA_PROGRAM;
    f.play->settings.limits.maxGamesPerAccount = 2;
    f.play->settings.limits.maxGamesPerAddress = 3;
    f.send(http::verb::post, "/api/register", R"({"name":"Alice","password":"correct horse"})");
    f.send(http::verb::post, "/api/register", R"({"name":"Bob","password":"battery staple"})", "", "10.0.0.2");
    const server::Account alice = *f.store->accountByKey("alice");
    const server::Account bob = *f.store->accountByKey("bob");
    const std::int64_t now = std::time(nullptr);
    const auto started = [&](const server::Account& who, const std::string& address) {
        return std::holds_alternative<server::NewGame>(
            server::openAccountGame(*f.play, *f.players, who, server::kFreeBoard, now, address));
    };
    EXPECT_TRUE(started(alice, "10.0.0.1"));
    EXPECT_TRUE(started(alice, "10.0.0.9"));
    // From a third address too: the account has its two.
    const auto third = server::openAccountGame(*f.play, *f.players, alice, server::kFreeBoard, now, "10.0.0.3");
    ASSERT_TRUE(std::holds_alternative<server::Refusal>(third));
    EXPECT_NE(std::get<server::Refusal>(third).message.find("your account"), std::string::npos);
    // Bob shares an address with Alice's first game: the address has room for one more.
    EXPECT_TRUE(started(bob, "10.0.0.1"));
    EXPECT_TRUE(std::holds_alternative<server::NewGame>(server::openNewGame(*f.play, {}, {"10.0.0.1"})));
    const auto full = server::openNewGame(*f.play, {}, {"10.0.0.1"});
    ASSERT_TRUE(std::holds_alternative<server::Refusal>(full));
    EXPECT_NE(std::get<server::Refusal>(full).message.find("this address"), std::string::npos);
    EXPECT_TRUE(std::holds_alternative<server::NewGame>(server::openNewGame(*f.play, {}, {"10.0.0.5"})));
    endAll(f);
}

}  // namespace
