// The page's replay a page of steps at a time: each page as long as asked
// and no longer, the same total for every page, and a page played from the
// keyframe before it draws the screens the whole replay draws.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server/play/replay_frames.hpp"
#include "server/wire/terminal_model.hpp"

namespace {

constexpr int kRows = 25, kCols = 80;

// A character made, then walking about: well over two pages of keys.
std::string longGame() {
    std::string text = "vimba-recording 1 vimba 1.0.0\nclock 10:00:00.00\n1 L e o Enter 2 1\n";
    const char* moves[] = {"6", "2", "4", "8", "6", "6", "2", "2"};
    for (std::size_t k = 0; k < 1200; ++k) text += std::string(moves[k % 8]) + (k % 20 == 19 ? "\n" : " ");
    return text + "\n";
}

std::vector<std::string> rows(const server::TerminalModel& model) {
    std::vector<std::string> out;
    for (int r = 1; r <= kRows; ++r) out.push_back(model.rowText(r));
    return out;
}

TEST(ReplayFrames, PagesOfStepsDrawWhatTheWholeReplayDraws) {
    const std::string game = longGame();
    std::vector<std::string> all;
    std::size_t total = 0;
    for (std::size_t from = 0;; from += server::kFramesPerPage) {
        const auto page = server::replayFrames(game, from, server::kFramesPerPage);
        ASSERT_TRUE(page);
        EXPECT_EQ(page->from, from);
        if (from == 0) total = page->total;
        EXPECT_EQ(page->total, total) << "every page knows the whole";
        EXPECT_LE(page->steps.size(), server::kFramesPerPage);
        all.insert(all.end(), page->steps.begin(), page->steps.end());
        if (page->steps.size() < server::kFramesPerPage) break;
    }
    ASSERT_EQ(all.size(), total);
    ASSERT_GT(total, 2 * server::kFramesPerPage);

    // A small page asked from the middle, played from its keyframe.
    const std::size_t from = 2 * server::kKeyframeEvery, count = 30;
    const auto page = server::replayFrames(game, from, count);
    ASSERT_TRUE(page);
    ASSERT_EQ(page->steps.size(), count);
    server::TerminalModel whole(kRows, kCols), paged(kRows, kCols);
    for (std::size_t k = 0; k < from; ++k) whole.feed(all[k]);
    for (std::size_t i = 0; i < count; ++i) {
        whole.feed(all[from + i]);
        paged.feed(page->steps[i]);
        EXPECT_EQ(rows(paged), rows(whole)) << "step " << from + i;
    }
    EXPECT_TRUE(server::replayFrames(game, total + 10, 5)->steps.empty());
    EXPECT_FALSE(server::replayFrames("not a recording\n", 0, 5));
}

}  // namespace
