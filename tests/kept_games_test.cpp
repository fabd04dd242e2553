// The folder games are kept in: where the environment puts it, names that
// sort by start time and never stand where something already is, and the
// list of the recordings in it.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "system/kept_games.hpp"
#include "temp_dir.hpp"

namespace {

namespace fs = std::filesystem;

// Sets an environment variable for the life of the object.
struct Setting {
    Setting(const char* name, const char* value) : name(name) {
        if (const char* old = getenv(name)) before = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~Setting() {
        if (before)
            setenv(name, before->c_str(), 1);
        else
            unsetenv(name);
    }
    const char* name;
    std::optional<std::string> before;
};

TEST(KeptGames, TheFolderFollowsXdgStateHomeThenHome) {
    {
        Setting state("XDG_STATE_HOME", "/s");
        Setting home("HOME", "/h");
        EXPECT_EQ(con::gameFolder(), "/s/vimba");
    }
    {
        Setting state("XDG_STATE_HOME", "relative/is/ignored");
        Setting home("HOME", "/h");
        EXPECT_EQ(con::gameFolder(), "/h/.local/state/vimba");
    }
    Setting state("XDG_STATE_HOME", nullptr);
    Setting home("HOME", nullptr);
    EXPECT_THROW(con::gameFolder(), std::runtime_error);
}

TEST(KeptGames, NamesSortByStartAndStepAsideForAnythingThere) {
    TempDir dir;
    const fs::path folder = dir.path / "state" / "vimba";
    const auto start = std::chrono::system_clock::now();
    const std::string first = con::newGameName(folder.string(), start);
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_EQ(fs::path(first).parent_path(), folder);
    EXPECT_EQ(fs::path(first).filename().string().size(), std::string("2026-12-25-034512-07.rec").size()) << first;
    // A link planted at the name (even a dangling one) makes it taken.
    const fs::path target = dir.path / "precious";
    std::ofstream(target) << "x";
    fs::create_symlink(target, first);
    const std::string second = con::newGameName(folder.string(), start);
    EXPECT_NE(second, first);
    EXPECT_TRUE(second.ends_with("-2.rec")) << second;
    const std::string later = con::newGameName(folder.string(), start + std::chrono::seconds(61));
    EXPECT_LT(fs::path(first).filename(), fs::path(later).filename());

    std::ofstream(second) << "a game";
    std::ofstream(later) << "a later game";
    std::ofstream(folder / "notes.txt") << "not a game";
    std::ofstream(folder / ".hidden.rec") << "a recording being written";
    EXPECT_EQ(con::keptGames(folder.string()), (std::vector<std::string>{second, later}));
    EXPECT_TRUE(con::keptGames((dir.path / "none").string()).empty());

    std::ofstream(dir.path / "file") << "x";
    EXPECT_THROW(con::newGameName((dir.path / "file" / "vimba").string()), std::runtime_error);
}

}  // namespace
