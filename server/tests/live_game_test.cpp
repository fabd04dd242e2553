// A live game in memory, its process the stand-in game, its pages doubles
// that keep what they are given: keys in, the game's bytes out to its player
// and its spectators, a late spectator's picture, the end of the game.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "server/play/page_connection.hpp"
#include "server/wire/protocol.hpp"
#include "stand_in_games.hpp"

namespace {

using server::LiveGame;
using server::TerminalModel;
using stand_in::frameShown;

// A page that shows what it is sent on a terminal model of its own.
struct Page final : server::PageConnection {
    TerminalModel shown{server::kGameRows, server::kGameColumns};
    std::size_t bytes = 0;
    std::vector<std::string> events;
    bool left = false;

    void stream(const server::SharedBytes& piece, const TerminalModel&) override {
        shown.feed(*piece);
        bytes += piece->size();
    }
    void event(std::string json, bool) override { events.push_back(std::move(json)); }
    void leaveGame() override { left = true; }
    void goElsewhere() override { left = true; }
};

void expectSamePicture(const TerminalModel& a, const TerminalModel& b) {
    for (int row = 1; row <= server::kGameRows; ++row)
        for (int col = 1; col <= server::kGameColumns; ++col)
            ASSERT_EQ(a.cell(row, col), b.cell(row, col)) << "at " << row << "," << col;
    EXPECT_EQ(a.cursorRow(), b.cursorRow());
    EXPECT_EQ(a.cursorCol(), b.cursorCol());
}

struct LiveGameTest : ::testing::Test {
    // What each raised end said; the end itself lives only while raised.
    // Before the server, which ends the games still live as it goes.
    std::vector<server::GameRecord> endedRecords;
    std::vector<bool> endsHadReplay;
    stand_in::StandInGames server;

    LiveGameTest() {
        server.play->gameEnded = [this](const server::GameEnd& end) {
            endedRecords.push_back(end.record);
            endsHadReplay.push_back(end.replay.has_value());
        };
    }

    std::shared_ptr<LiveGame> open() {
        auto opened = server::openNewGame(*server.play);
        const auto* game = std::get_if<server::NewGame>(&opened);
        if (!game) ADD_FAILURE() << std::get<server::Refusal>(opened).message;
        return game ? game->game : nullptr;
    }

    ::testing::AssertionResult frameReached(const Page& page, int frame) {
        if (server.runUntil([&] { return frameShown(page.shown) >= frame; })) return ::testing::AssertionSuccess();
        auto failure = ::testing::AssertionFailure();
        failure << "frame " << frame << " not shown: row 25 \"" << page.shown.rowText(25) << "\" after " << page.bytes
                << " bytes; events:";
        for (const std::string& event : page.events) failure << " " << event;
        return failure;
    }
};

TEST_F(LiveGameTest, KeysReachTheGameAndItsBytesReachThePlayerAndTheSpectators) {
    const auto game = open();
    ASSERT_TRUE(game);
    const auto player = std::make_shared<Page>();
    const auto spectator = std::make_shared<Page>();
    game->attachPlayer(player);
    ASSERT_TRUE(frameReached(*player, 0));
    ASSERT_TRUE(game->takesSpectators());
    game->attachSpectator(spectator);
    EXPECT_EQ(game->spectatorCount(), 1u);

    game->typed(player.get(), "x");
    ASSERT_TRUE(frameReached(*player, 1));
    ASSERT_TRUE(frameReached(*spectator, 1));

    // Only the player's keys count, and never the bytes that would signal
    // the game: were Ctrl-C, Ctrl-Z or Ctrl-\ let through, the game in raw
    // mode would take each of them for a key and draw a frame.
    game->typed(spectator.get(), "x");
    game->typed(player.get(), "\x03\x1a\x1c");
    game->typed(player.get(), "\x03x");
    ASSERT_TRUE(frameReached(*player, 2));
    ASSERT_TRUE(frameReached(*spectator, 2));
    // The next key is the game's third: nothing else reached it before.
    game->typed(player.get(), "x");
    ASSERT_TRUE(frameReached(*player, 3));
    EXPECT_EQ(frameShown(player->shown), 3);
    ASSERT_NO_FATAL_FAILURE(expectSamePicture(player->shown, spectator->shown));

    // A page that goes is sent nothing more; the others go on.
    game->detach(spectator.get());
    const std::size_t spectatorHad = spectator->bytes;
    game->typed(player.get(), "x");
    ASSERT_TRUE(frameReached(*player, 4));
    EXPECT_EQ(spectator->bytes, spectatorHad);
    EXPECT_EQ(game->spectatorCount(), 0u);
}

// A spectator who comes late is first sent the picture as it stands, then
// the stream, and sees what the player sees from then on.
TEST_F(LiveGameTest, ALateSpectatorIsSentThePictureThenTheStream) {
    const auto game = open();
    ASSERT_TRUE(game);
    const auto player = std::make_shared<Page>();
    game->attachPlayer(player);
    for (int frame = 1; frame <= 3; ++frame) {
        game->typed(player.get(), "x");
        ASSERT_TRUE(frameReached(*player, frame));
    }
    const auto late = std::make_shared<Page>();
    game->attachSpectator(late);
    ASSERT_EQ(frameShown(late->shown), 3) << "the picture came with the spectator";
    EXPECT_LT(late->bytes, player->bytes / 10) << "a picture, not the stream so far";
    ASSERT_NO_FATAL_FAILURE(expectSamePicture(player->shown, late->shown));

    game->typed(player.get(), "x");
    ASSERT_TRUE(frameReached(*late, 4));
    ASSERT_TRUE(frameReached(*player, 4));
    ASSERT_NO_FATAL_FAILURE(expectSamePicture(player->shown, late->shown));
}

// A second page of the player takes the game over; the first is told so and
// let go. A player who stops the watching turns the spectators away.
TEST_F(LiveGameTest, APageThatTakesTheGameOverAndSpectatorsTurnedAway) {
    const auto game = open();
    ASSERT_TRUE(game);
    const auto first = std::make_shared<Page>();
    const auto second = std::make_shared<Page>();
    const auto spectator = std::make_shared<Page>();
    game->attachPlayer(first);
    game->attachSpectator(spectator);
    game->attachPlayer(second);
    EXPECT_TRUE(first->left);
    ASSERT_EQ(first->events.size(), 1u);
    EXPECT_NE(first->events[0].find("another page"), std::string::npos) << first->events[0];
    game->typed(first.get(), "x");
    game->typed(second.get(), "x");
    ASSERT_TRUE(frameReached(*second, 1));

    game->allowSpectators(first.get(), false);
    EXPECT_TRUE(game->takesSpectators()) << "only the player's own page decides";
    game->allowSpectators(second.get(), false);
    EXPECT_TRUE(spectator->left);
    ASSERT_EQ(spectator->events.size(), 1u);
    EXPECT_NE(spectator->events[0].find("stopped the watching"), std::string::npos);
    EXPECT_FALSE(game->takesSpectators());
    EXPECT_FALSE(server.games->find(game->id())->spectators) << "the choice is kept for the game";
}

// The end of the process is the game's end: its record is stored from the
// recording's one replay, its pages hear of it and are let go, it leaves the
// live games, and then its end is raised with the same figures.
TEST_F(LiveGameTest, TheProcessEndingEndsTheGameOnce) {
    struct Case {
        const char* what;
        const char* recording;  // from the golden recordings; none: the game never wrote one
        bool terminated;        // ended by the server, not by its own quit
        server::GameStatus status;
        const char* outcome;
        bool replayed;
    };
    const Case cases[] = {
        {"no recording", nullptr, false, server::GameStatus::finished, "none", false},
        {"a run won", "victory", false, server::GameStatus::finished, "victory", true},
        {"a run that goes on, stopped by the server", "level-up", true, server::GameStatus::resumable, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        endedRecords.clear();
        endsHadReplay.clear();
        const auto game = open();
        ASSERT_TRUE(game);
        const std::string id = game->id();
        const auto player = std::make_shared<Page>();
        const auto spectator = std::make_shared<Page>();
        game->attachPlayer(player);
        game->attachSpectator(spectator);
        ASSERT_TRUE(frameReached(*player, 0));
        // What the game recorded, as it would have written it.
        if (c.recording)
            std::filesystem::copy_file(std::string(GOLDEN_DIR) + "/" + c.recording + ".rec",
                                       server.recordings->fileFor(id),
                                       std::filesystem::copy_options::overwrite_existing);
        if (c.terminated)
            game->terminate();
        else
            game->typed(player.get(), "q");
        ASSERT_TRUE(server.runUntil([&] { return player->left && spectator->left; }));

        EXPECT_EQ(server.play->live.count(id), 0u);
        const std::optional<server::GameRecord> stored = server.games->find(id);
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->status, c.status);
        EXPECT_EQ(stored->figures.outcome, c.outcome);
        EXPECT_EQ(stored->ended != 0, c.status == server::GameStatus::finished);
        const std::string said =
            server::protocol::ended(id, c.status == server::GameStatus::finished, c.outcome);
        for (const Page* page : {player.get(), spectator.get()}) {
            ASSERT_FALSE(page->events.empty());
            EXPECT_EQ(page->events.back(), said);
        }
        // Raised once the record is stored, never for a game still live.
        ASSERT_EQ(endedRecords.size(), 1u);
        EXPECT_EQ(endedRecords[0], *stored);
        EXPECT_EQ(endsHadReplay[0], c.replayed);
    }
}

}  // namespace
