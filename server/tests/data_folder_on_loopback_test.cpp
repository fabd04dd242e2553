// The real server and its data folder: one server per folder, a stale lock
// after SIGKILL no obstacle; the folder, the database, the keys and the
// recordings private to the server; a damaged database refused with one
// line and rebuilt from the recordings; recordings without a game listed;
// the administrator an account before anyone can register the name.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "loopback_harness.hpp"
#include "server_run.hpp"

namespace {

namespace fs = std::filesystem;
namespace http = boost::beast::http;
using loopback::Client;
using loopback::Server;
using nlohmann::json;
using server_test::runServer;

// A data folder of the test's own, removed on every way out.
struct Folder {
    // The process id and the test's name keep runs and tests side by side apart.
    // current_test_info() is null outside a running test, so a Folder can be made only inside one.
    fs::path path = fs::temp_directory_path() /
                    ("vimba-data-test-" + std::to_string(getpid()) + "-" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what a killed run with the same process id may have left.
    Folder() {
        fs::remove_all(path);
        fs::create_directories(path);
    }
    // Tests declare the Folder before any Server, so the servers are destroyed first and none
    // still holds the folder when it goes.
    ~Folder() { fs::remove_all(path); }
};

// Port 0 lets the kernel choose a free port, so servers never collide; `more` goes after the
// common arguments.
std::vector<std::string> serverArguments(const fs::path& data, std::vector<std::string> more = {}) {
    std::vector<std::string> args = {"--listen", "127.0.0.1:0", "--data", data.string(), "--vimba", VIMBA_PROGRAM};
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

// The permission bits with setuid, setgid and sticky. A file that cannot be read gives 0xFFFF,
// which equals no expected mode and also fails the `& 077` check.
unsigned mode(const fs::path& file) {
    struct stat st {};
    return stat(file.c_str(), &st) == 0 ? st.st_mode & 07777 : 0xFFFF;
}

// Counts newlines, so a last line without one is not counted.
std::size_t lines(const std::string& text) { return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')); }

TEST(DataFolderOnLoopback, OneServerPerFolderAndAStaleLockBlocksNothing) {
    Folder data;
    {
        // Stays alive while the second server tries the same folder.
        Server first(data.path);
        const auto second = runServer(serverArguments(data.path));
        EXPECT_FALSE(second.started) << second.said;
        EXPECT_NE(second.status, 0);
        EXPECT_NE(second.said.find("another vimba-server uses this data folder"), std::string::npos) << second.said;
        EXPECT_EQ(lines(second.said), 1u) << second.said;
        // SIGKILL leaves the server no chance to clean up, so the lock file stays behind.
        first.stop(SIGKILL);
    }
    // Without the file still there, the start below would prove nothing about stale locks.
    EXPECT_TRUE(fs::exists(data.path / "vimba.lock"));
    Server after(data.path);
    EXPECT_NE(after.port(), 0);
}

TEST(DataFolderOnLoopback, TheDataFolderIsTheServersAlone) {
    Folder data;
    // Both folders exist beforehand and are open to everyone, so the 0700 below can come only from
    // the server tightening them, not from how it creates them.
    fs::permissions(data.path, fs::perms::all);
    fs::create_directories(data.path / "recordings");
    fs::permissions(data.path / "recordings", fs::perms::all);
    Server server(data.path);
    Client player(server.port());
    player.send({{"type", "play"}});
    const json joined = player.nextEvent();
    ASSERT_EQ(joined["type"], "joined");
    const fs::path recording = data.path / "recordings" / (joined["game"].get<std::string>() + ".rec");
    // The recording may appear a little after the join: up to 100 tries of 50 ms, about 5 seconds.
    for (int i = 0; i < 100 && !fs::exists(recording); ++i) player.next(std::chrono::milliseconds(50));
    ASSERT_TRUE(fs::exists(recording));

    EXPECT_EQ(mode(data.path), 0700u);
    EXPECT_EQ(mode(data.path / "recordings"), 0700u);
    for (const char* file : {"vimba.db", "daily.key", "vimba.lock"}) EXPECT_EQ(mode(data.path / file), 0600u) << file;
    // SQLite's log need not exist at every moment, so its mode is checked only when it does.
    if (fs::exists(data.path / "vimba.db-wal")) {
        EXPECT_EQ(mode(data.path / "vimba.db-wal"), 0600u);
    }
    // Only the bits of group and others matter here; the owner's are left open.
    EXPECT_EQ(mode(recording) & 077, 0u) << std::oct << mode(recording);
    // The daily key is never said.
    std::ifstream keyFile(data.path / "daily.key");
    std::string key;
    std::getline(keyFile, key);
    // Compares the length alone, so a failure prints a number and not the key.
    EXPECT_EQ(key.size(), 64u);
}

json lobbyOf(const Server& server) { return json::parse(loopback::get(server.port(), "/api/games").body()); }

// The database damaged after a clean stop, or its log after a server killed
// outright (the log then still holds every commit since the start: 4 KiB
// pages, each frame with its 24-byte header after the log's 32).
TEST(DataFolderOnLoopback, ADamagedDatabaseIsRefusedWithOneLineAndRebuiltFromTheRecordings) {
    // In the database the junk covers the second page, bytes 4096 to 8191. In the log it starts at
    // 32 + 4120 + 24 = 4176 and ends at 8272 = 32 + 2 * 4120, exactly the page of the second
    // frame; more than four frames in the file mean that others follow the damaged one.
    const struct {
        const char* file;
        bool killed;
        std::uintmax_t at;     // where 4 KiB of junk go
        std::uintmax_t least;  // what the file holds at least
    } cases[] = {{"vimba.db", false, 4096, 8192}, {"vimba.db-wal", true, 32 + 4120 + 24, 32 + 4 * 4120}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        Folder data;
        std::string game;
        {
            Server once(data.path);
            Client player(once.port());
            player.send({{"type", "play"}});
            server::TerminalModel screen(25, 80);
            game = player.nextEvent(&screen)["game"];
            // Keys go one by one, with time for the game to answer each. They type the name Leo,
            // which the lobby must show after the rebuild.
            for (const char* key : {"1", "L", "e", "o", "\r"}) {
                player.send({{"type", "keys"}, {"data", key}});
                player.drain(screen, std::chrono::milliseconds(150));
            }
            if (c.killed) once.stop(SIGKILL);
        }
        const fs::path damaged = data.path / c.file;
        // Junk written past the end would only lengthen the file, not damage it.
        ASSERT_GT(fs::file_size(damaged), c.least);
        {
            // Opened for reading and writing, since writing alone would empty the file. The block
            // closes it before the next server reads it.
            std::fstream file(damaged, std::ios::in | std::ios::out | std::ios::binary);
            file.seekp(static_cast<std::streamoff>(c.at));
            const std::string junk(4096, '\xA5');
            file.write(junk.data(), static_cast<std::streamsize>(junk.size()));
        }
        const auto refused = runServer(serverArguments(data.path));
        EXPECT_FALSE(refused.started) << refused.said;
        EXPECT_EQ(refused.status, 1);
        EXPECT_NE(refused.said.find("the database is damaged"), std::string::npos) << refused.said;
        EXPECT_EQ(lines(refused.said), 1u) << refused.said;

        // A rebuild does its work and exits: status 0, yet never started as a server.
        const auto rebuilt = runServer(serverArguments(data.path, {"--rebuild"}));
        EXPECT_FALSE(rebuilt.started);
        EXPECT_EQ(rebuilt.status, 0) << rebuilt.said;
        // The damaged database is kept under another name, not deleted.
        EXPECT_TRUE(fs::exists(data.path / "vimba.db.damaged"));
        Server after(data.path);
        const json lobby = lobbyOf(after);
        ASSERT_EQ(lobby["resumable"].size(), 1u) << lobby.dump();
        EXPECT_EQ(lobby["resumable"][0]["id"], game);
        EXPECT_EQ(lobby["resumable"][0]["name"], "Leo");
        // The recording belongs to a game again, so none is left over.
        EXPECT_TRUE(json::parse(loopback::get(after.port(), "/healthz").body())["orphanRecordings"].empty());
    }
}

TEST(DataFolderOnLoopback, RecordingsWithoutAGameAreListedAndAddedByARebuild) {
    Folder data;
    { Server once(data.path); }
    const std::string id = "0123456789abcdef";
    // The start and stop above made the recordings folder this copy needs. The file's name without
    // its ending becomes the game's id.
    fs::copy_file(std::string(GOLDEN_DIR) + "/victory.rec", data.path / "recordings" / (id + ".rec"));
    {
        Server server(data.path);
        const auto health = loopback::get(server.port(), "/healthz");
        EXPECT_EQ(health.result(), http::status::ok);
        const json answer = json::parse(health.body());
        EXPECT_EQ(answer["orphanRecordings"], json::array({id})) << answer.dump();
        EXPECT_EQ(answer["storageWritable"], true);
        EXPECT_EQ(answer["games"], 0);
        // The health request is itself a connection; others may still be closing.
        EXPECT_GE(answer["connections"].get<int>(), 1);
        // Nothing is added while a server holds the folder.
        const auto locked = runServer(serverArguments(data.path, {"--rebuild"}));
        EXPECT_NE(locked.status, 0) << locked.said;
    }
    // The same command succeeds once no server holds the folder.
    EXPECT_EQ(runServer(serverArguments(data.path, {"--rebuild"})).status, 0);
    Server after(data.path);
    const json lobby = lobbyOf(after);
    ASSERT_EQ(lobby["finished"].size(), 1u) << lobby.dump();
    EXPECT_EQ(lobby["finished"][0]["id"], id);
    EXPECT_EQ(lobby["finished"][0]["outcome"], "victory");
    EXPECT_EQ(loopback::get(after.port(), "/api/games/" + id + "/recording").result(), http::status::ok);
}

TEST(DataFolderOnLoopback, TheAdministratorIsAnAccountBeforeAnyoneCanTakeTheName) {
    Folder data;
    const auto refused = runServer(serverArguments(data.path, {"--admin", "boss"}));
    EXPECT_FALSE(refused.started) << refused.said;
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.said.find("no such account"), std::string::npos) << refused.said;

    // Outside the data folder, and removed with it on every way out.
    struct PasswordFile {
        fs::path path;
        ~PasswordFile() { fs::remove(path); }
    } const password{data.path.string() + "-password"};
    // The temporary stream closes at the end of the statement, so the password is written before
    // the server starts. The login below succeeds without the newline.
    std::ofstream(password.path) << "correct horse\n";
    {
        Server server(data.path, {"--admin", "boss", "--admin-password-file", password.path.string()});
        const auto port = server.port();
        // BOSS conflicts with boss: names are taken regardless of case.
        const auto taken = server_test::request(port, http::verb::post, "/api/register",
                                                R"({"name":"BOSS","password":"another one"})");
        EXPECT_EQ(taken.result(), http::status::conflict) << taken.body();
        const auto in = server_test::request(port, http::verb::post, "/api/login",
                                             R"({"name":"Boss","password":"correct horse"})");
        ASSERT_EQ(in.result(), http::status::ok) << in.body();
        const std::string set(in[http::field::set_cookie]);
        // Keeps the cookie's name and value up to the first semicolon and drops the attributes, as
        // a client sends it back.
        const auto me = server_test::request(port, http::verb::get, "/api/me", "", set.substr(0, set.find(';')));
        EXPECT_EQ(json::parse(me.body())["administrator"], true) << me.body();
    }
    // The destructor's second remove finds nothing, which is no error.
    fs::remove(password.path);
    // Made once, the account is there at the next start without the file.
    const auto again = runServer(serverArguments(data.path, {"--admin", "BOSS"}));
    EXPECT_TRUE(again.started) << again.said;
}

}  // namespace
