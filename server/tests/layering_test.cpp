// The server's sides use each other one way only (doc/DEVELOPING.md): the
// include lines of every source, read from the tree, name only the folders
// its side may use.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The folders of server/ each side may include; "top" is the files at
// server/'s top (limits, secrets, settings), "main" its options.
const std::map<std::string, std::set<std::string>> kMayUse = {
    {"wire", {"wire"}},
    {"http", {"http"}},
    {"client", {"client", "wire"}},
    {"storage", {"storage", "wire"}},
    {"play", {"play", "storage", "wire", "top"}},
    {"players", {"players", "play", "storage", "wire", "http", "top"}},
    {"net", {"net", "players", "play", "storage", "wire", "http", "top"}},
};

// The side an include names: its folder under server/, "top" for a file
// at the top, "main" for the command line; empty for anything outside.
std::string sideOf(const std::string& include) {
    constexpr std::string_view kServer = "server/";
    if (!include.starts_with(kServer)) return {};
    const std::string rest = include.substr(kServer.size());
    const std::size_t slash = rest.find('/');
    if (slash != std::string::npos) return rest.substr(0, slash);
    return rest.starts_with("server_options") ? "main" : "top";
}

std::vector<std::string> includesOf(const fs::path& file) {
    std::vector<std::string> out;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        constexpr std::string_view kInclude = "#include \"";
        if (!line.starts_with(kInclude)) continue;
        const std::size_t end = line.find('"', kInclude.size());
        if (end != std::string::npos) out.push_back(line.substr(kInclude.size(), end - kInclude.size()));
    }
    return out;
}

TEST(Layering, EachSideIncludesOnlyWhatItMayUse) {
    const fs::path server = fs::path(SOURCE_DIR) / "server";
    for (const auto& [side, allowed] : kMayUse) {
        std::size_t files = 0;
        for (const auto& entry : fs::recursive_directory_iterator(server / side)) {
            if (!entry.is_regular_file()) continue;
            const std::string ext = entry.path().extension().string();
            if (ext != ".cpp" && ext != ".hpp") continue;
            ++files;
            for (const std::string& include : includesOf(entry.path())) {
                const std::string used = sideOf(include);
                EXPECT_TRUE(used.empty() || allowed.contains(used))
                    << entry.path().lexically_relative(server).string() << " includes " << include;
            }
        }
        EXPECT_GT(files, 0u) << "no sources in server/" << side;
    }
}

TEST(Layering, TheIncludeReaderSeesWhatItChecks) {
    EXPECT_EQ(sideOf("server/players/hall_of_fame.hpp"), "players");
    EXPECT_EQ(sideOf("server/limits.hpp"), "top");
    EXPECT_EQ(sideOf("server/server_options.hpp"), "main");
    EXPECT_EQ(sideOf("console/screen.hpp"), "");
    const fs::path self = fs::path(SOURCE_DIR) / "server/play/live_game.cpp";
    ASSERT_TRUE(fs::exists(self));
    EXPECT_FALSE(includesOf(self).empty());
}

}  // namespace
