// A game is in the live games at once and its process comes from the
// launcher later: what happens to it before its process is there must not
// be lost. Each case runs the loop only when the case says so, so that the
// order of events is the one it names, however loaded the machine.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <string>
#include <thread>

#include "players_fixture.hpp"
#include "server/play/game_directory.hpp"

namespace {

using players_test::PlayersFixture;
using Clock = std::chrono::steady_clock;

constexpr auto kPatience = std::chrono::seconds(60);

// Runs the loop, reaping as the server does, until `id` is no longer live.
bool runUntilEnded(PlayersFixture& f, const std::string& id) {
    const auto start = Clock::now();
    while (f.play->live.contains(id)) {
        if (Clock::now() - start > kPatience) return false;
        server::reapGames(*f.play);
        f.io.run_for(std::chrono::milliseconds(20));
    }
    return true;
}

std::string newGame(PlayersFixture& f) {
    const auto opened = server::openNewGame(*f.play, {}, {"10.0.0.1"});
    EXPECT_TRUE(std::holds_alternative<server::NewGame>(opened));
    return std::get<server::NewGame>(opened).game->id();
}

TEST(GameStart, AProcessThatCannotStartEndsItsGameAtOnceAsNeverStarted) {
    PlayersFixture f;
    f.play->settings.vimba = f.data / "no such program";
    const std::string id = newGame(f);
    ASSERT_TRUE(runUntilEnded(f, id));
    const auto record = f.games->find(id);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->status, server::GameStatus::finished);
    EXPECT_EQ(record->figures.outcome, "none");
}

TEST(GameStart, AKillBeforeTheProcessIsThereEndsItOnceItIs) {
    PlayersFixture f;
    f.play->settings.vimba = VIMBA_PROGRAM;
    const std::string id = newGame(f);
    f.play->live.at(id)->kill();
    // Never killed, the game would wait for its player until the patience
    // runs out.
    ASSERT_TRUE(runUntilEnded(f, id));
    EXPECT_NE(f.games->find(id)->status, server::GameStatus::live);
}

TEST(GameStart, AnEndReapedBeforeTheLoopKnowsTheProcessIsStillItsGames) {
    PlayersFixture f;
    // Runs and ends at once.
    f.play->settings.vimba = "/bin/true";
    const std::string id = newGame(f);
    // The process ends while the loop has not yet heard from the launcher;
    // the server reaps it then, as its SIGCHLD comes first.
    siginfo_t ended{};
    for (const auto start = Clock::now(); ended.si_pid == 0 && Clock::now() - start < kPatience;) {
        waitid(P_ALL, 0, &ended, WEXITED | WNOHANG | WNOWAIT);
        if (ended.si_pid == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_NE(ended.si_pid, 0);
    EXPECT_EQ(f.play->live.at(id)->pid(), -1);
    server::reapGames(*f.play);
    ASSERT_TRUE(runUntilEnded(f, id));
    EXPECT_EQ(f.games->find(id)->figures.outcome, "none");
    EXPECT_TRUE(f.play->unclaimedExits.empty());
}

}  // namespace
