// The real server with its data folder on a small tmpfs that fills up:
// what cannot be stored is refused with a clear error, the games that run
// go on, the server keeps serving and says so in /healthz; once there is
// room again, everything works as before. Skipped where a tmpfs cannot be
// mounted.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <filesystem>

#include "loopback_harness.hpp"
#include "server_run.hpp"

namespace {

namespace fs = std::filesystem;
namespace http = boost::beast::http;
using loopback::Client;
using loopback::Server;
using nlohmann::json;
using server_test::request;

// A tmpfs of a few megabytes of the test's own, unmounted on every way out.
struct SmallDisk {
    fs::path path = fs::temp_directory_path() / ("vimba-small-disk-" + std::to_string(getpid()));
    bool mounted = false;
    SmallDisk() {
        fs::create_directories(path);
        mounted = mount("tmpfs", path.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=8m,mode=0700") == 0;
    }
    ~SmallDisk() {
        if (mounted) umount2(path.c_str(), MNT_DETACH);
        fs::remove_all(path);
    }
    // Writes until the disk takes no more.
    void fill() {
        const int fd = ::open((path / "filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        const std::string block(65536, 'x');
        while (::write(fd, block.data(), block.size()) > 0) {
        }
        ::close(fd);
    }
    void makeRoom() { fs::remove(path / "filler"); }
};

std::string credentials(const std::string& name) {
    return json{{"name", name}, {"password", "correct horse"}}.dump();
}

TEST(FullDiskOnLoopback, WhatCannotBeStoredIsRefusedAndNothingEnds) {
    SmallDisk disk;
    if (!disk.mounted) GTEST_SKIP() << "no tmpfs can be mounted here";
    Server server(disk.path / "data");
    const unsigned short port = server.port();
    ASSERT_EQ(request(port, http::verb::post, "/api/register", credentials("Alice")).result(), http::status::created);
    Client player(port);
    player.send({{"type", "play"}});
    server::TerminalModel screen(25, 80);
    const json joined = player.nextEvent(&screen);
    ASSERT_EQ(joined["type"], "joined");
    for (const char* key : {"1", "L", "e", "o", "\r"}) {
        player.send({{"type", "keys"}, {"data", key}});
        player.drain(screen, std::chrono::milliseconds(150));
    }

    disk.fill();
    const auto refused = request(port, http::verb::post, "/api/register", credentials("Bobby"));
    EXPECT_EQ(refused.result(), http::status::service_unavailable) << refused.body();
    EXPECT_NE(json::parse(refused.body()).value("error", "").find("cannot store"), std::string::npos) << refused.body();
    Client other(port);
    other.send({{"type", "play"}});
    const json answer = other.nextEvent();
    EXPECT_EQ(answer["type"], "error") << answer.dump();
    EXPECT_NE(answer.value("message", "").find("cannot store"), std::string::npos) << answer.dump();

    // The server and its running game go on.
    const auto health = request(port, http::verb::get, "/healthz");
    EXPECT_EQ(health.result(), http::status::service_unavailable);
    EXPECT_EQ(json::parse(health.body())["storageWritable"], false) << health.body();
    EXPECT_EQ(json::parse(health.body())["games"], 1) << health.body();
    EXPECT_EQ(request(port, http::verb::get, "/api/games").result(), http::status::ok);
    player.send({{"type", "keys"}, {"data", "2"}});
    EXPECT_GT(player.drain(screen), 0u);
    EXPECT_EQ(server.games().size(), 1u);

    disk.makeRoom();
    EXPECT_EQ(json::parse(request(port, http::verb::get, "/healthz").body())["storageWritable"], true);
    EXPECT_EQ(request(port, http::verb::post, "/api/register", credentials("Bobby")).result(), http::status::created);
    Client again(port);
    again.send({{"type", "play"}});
    EXPECT_EQ(again.nextEvent()["type"], "joined");
}

}  // namespace
