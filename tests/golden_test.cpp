// The golden games: each recording under tests/golden/ replayed in memory
// must give, key for key, the screens committed beside it (written by
// scripts/regenerate-goldens). Any change of a draw, its order or a roll
// shows here as the first screen that differs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "replay_collector.hpp"

namespace {

namespace fs = std::filesystem;

const fs::path kGolden = GOLDEN_DIR;

std::string slurp(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<fs::path> recordings() {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(kGolden))
        if (entry.path().extension() == ".rec") found.push_back(entry.path());
    std::sort(found.begin(), found.end());
    return found;
}

class Golden : public ::testing::TestWithParam<fs::path> {};

TEST_P(Golden, ReplaysIntoTheCommittedScreens) {
    const fs::path recording = GetParam();
    const fs::path expected = fs::path(recording).replace_extension();
    const std::vector<std::string> screens = replayScreens(slurp(recording));
    std::size_t files = 0;
    for (const auto& entry : fs::directory_iterator(expected)) files += entry.is_regular_file();
    EXPECT_EQ(screens.size(), files) << "screens replayed against screens committed";
    for (std::size_t n = 0; n < screens.size(); ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "%05zu.txt", n);
        ASSERT_EQ(screens[n], slurp(expected / name)) << "after key " << n << " (" << name << ")";
    }
}

INSTANTIATE_TEST_SUITE_P(Games, Golden, ::testing::ValuesIn(recordings()), [](const auto& info) {
    std::string name = info.param.stem().string();
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
});

TEST(GoldenGames, ThereAreGamesToCompare) {
    EXPECT_FALSE(recordings().empty()) << kGolden;
}

}  // namespace
