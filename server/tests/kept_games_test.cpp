// The terminal client's kept tokens: kept once each, per server, forgotten
// one by one, private to their owner; a line that is no kept game is
// passed over.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "server/client/kept_games.hpp"

namespace {

namespace fs = std::filesystem;

// Both tests write a games file in a scratch folder and read it back through keptGames, filtered
// by server. The ids are 16 hex digits and the token 32 characters.
const std::string kGame = "0123456789abcdef", kOther = "fedcba9876543210";
const std::string kToken(32, 'a');

// dir must stay declared before file, which is built from it. Both tests use the same path within
// one process, so the destructor's removal gives the next one an empty start.
struct Folder {
    fs::path dir = fs::temp_directory_path() / ("vimba-kept-" + std::to_string(getpid()));
    fs::path file = dir / "vimba-client" / "games";
    ~Folder() { fs::remove_all(dir); }
};

TEST(ClientKeptGames, KeptOncePerServerForgottenOneByOnePrivate) {
    Folder f;
    EXPECT_TRUE(client::keptGames(f.file, "h:1").empty()) << "no file yet";
    client::keepGame(f.file, {"h:1", kGame, kToken});
    client::keepGame(f.file, {"h:1", kGame, kToken});
    client::keepGame(f.file, {"h:1", kOther, kToken});
    // The same id under another server is an entry of its own, and must outlive the forgetting of
    // h:1's.
    client::keepGame(f.file, {"h:2", kGame, kToken});
    EXPECT_EQ(client::keptGames(f.file, "h:1"),
              (std::vector<client::KeptGame>{{"h:1", kGame, kToken}, {"h:1", kOther, kToken}}));
    EXPECT_EQ(client::keptGames(f.file, "h:2").size(), 1u);
    // The mask is 077: mode 0600 leaves 0, while 0644 would leave 044 and fail.
    EXPECT_EQ(fs::status(f.file).permissions() & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
    EXPECT_EQ(fs::status(f.file.parent_path()).permissions() & (fs::perms::group_all | fs::perms::others_all),
              fs::perms::none);
    client::forgetGame(f.file, "h:1", kGame);
    EXPECT_EQ(client::keptGames(f.file, "h:1"), (std::vector<client::KeptGame>{{"h:1", kOther, kToken}}));
    EXPECT_EQ(client::keptGames(f.file, "h:2").size(), 1u);
}

TEST(ClientKeptGames, ALineThatIsNoKeptGameIsPassedOver) {
    Folder f;
    fs::create_directories(f.file.parent_path());
    // The temporary stream closes at the end of this statement, so the lines are on disk before
    // keptGames reads them.
    std::ofstream(f.file) << "h:1 " << kGame << " " << kToken << "\n"
                          << "h:1 ../../etc " << kToken << "\n"
                          << "h:1 " << kOther << " short\n"
                          << "h:1 " << kOther << " " << kToken << " extra\n"
                          << "garbage\n\n";
    EXPECT_EQ(client::keptGames(f.file, "h:1"), (std::vector<client::KeptGame>{{"h:1", kGame, kToken}}));
}

}  // namespace
