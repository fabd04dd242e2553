// The server's own figures of a game, from its recording: the outcome of a
// finished game, the figures so far of one that goes on, and nothing for a
// text that is no recording.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "server/play/game_figures.hpp"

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

}  // namespace
