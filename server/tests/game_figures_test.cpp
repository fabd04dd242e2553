// The server's own figures of a game, from its recording: the outcome of a
// finished game, the figures so far of one that goes on, and nothing for a
// text that is no recording.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "game/progress_line.hpp"
#include "server/play/game_figures.hpp"
#include "server/play/game_progress.hpp"

namespace {

std::string golden(const std::string& name) {
    std::ifstream in(std::string(GOLDEN_DIR) + "/" + name + ".rec");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::optional<server::GameFigures> figures(const std::string& text) {
    const auto replay = server::replayRecording(text);
    if (!replay) return std::nullopt;
    return server::figuresOf(*replay);
}

TEST(GameFigures, OutcomesOfFinishedGames) {
    struct Case {
        const char* recording;
        const char* outcome;
    };
    for (const Case c : {Case{"victory", "victory"}, Case{"litsi", "quit"}, Case{"level-up", "quit"}}) {
        const auto f = figures(golden(c.recording));
        ASSERT_TRUE(f) << c.recording;
        EXPECT_EQ(f->outcome, c.outcome) << c.recording;
    }
    EXPECT_EQ(figures(golden("victory"))->race, "Ihminen");
    const auto levelUp = figures(golden("level-up"));
    EXPECT_EQ(levelUp->name, "Leo");
    EXPECT_GE(levelUp->level, 2);
    EXPECT_GT(levelUp->turn, 5);
}

TEST(GameFigures, AGameThatGoesOnHasNoOutcome) {
    std::string text = golden("victory");
    text = text.substr(0, text.find("Enter") + 6) + "2\n1\n4\n";
    const auto f = figures(text);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->outcome, "");
    EXPECT_EQ(f->name, "QZX");
    EXPECT_EQ(f->keys, 8u);
}

TEST(GameFigures, NoFiguresFromWhatIsNoRecording) {
    EXPECT_FALSE(figures(""));
    EXPECT_FALSE(figures("victory\n"));
    EXPECT_FALSE(figures("vimba-recording 1 vimba 1.0.0\nclock 10:00:00.00\nNoSuchKey\n"));
}

// What a live game says of its progress reads back as the figures its
// replay gives; anything else is no progress line.
TEST(GameFigures, AGamesProgressLineReadsAsItsReplaysFigures) {
    for (const char* name : {"victory", "level-up", "litsi", "spells"}) {
        const auto replay = server::replayRecording(golden(name));
        ASSERT_TRUE(replay) << name;
        const std::string line = game::progressLine(replay->player, replay->ending, replay->keys);
        EXPECT_EQ(server::parseProgressLine(line), server::figuresOf(*replay)) << line;
    }
    game::Player player;
    player.name = "\x8e\x84";  // two letters beyond ASCII in the game's code page
    EXPECT_EQ(server::parseProgressLine(game::progressLine(player, game::Ending::running, 0))->name,
              "\u00c4\u00e4");
    for (const char* bad : {"", "progress\n", "tone 440 0.5\n", "progress unfinished 3 1 1 0 3 0 414\n",
                            "progress unfinished 3 1 1 0 3 0 4142", "progress won 3 1 1 0 3 0 4142\n",
                            "progress unfinished 3 1 1 0 9 0 4142\n", "progress unfinished -3 1 1 0 3 0 4142\n",
                            "progress unfinished 3 1 1 0 3 0 41zz\n", "progress unfinished 3 1 1 0 3 0 4142 x\n"})
        EXPECT_FALSE(server::parseProgressLine(bad)) << bad;
}

}  // namespace
