// The real server as a test starts it: on a free loopback port, with a data
// folder of the test's own or the one given, and the vimba built beside it.
#pragma once

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace server_test {

namespace fs = std::filesystem;

class Server {
public:
    // A server on `data` (by default a fresh folder of the test's own,
    // removed at the end), with `arguments` after its usual ones.
    explicit Server(std::optional<fs::path> data = std::nullopt, const std::vector<std::string>& arguments = {})
        : owned_(!data) {
        if (data) data_ = *data;
        fs::create_directories(data_);
        int out[2];
        EXPECT_EQ(pipe(out), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 2);
        std::vector<std::string> args = {VIMBA_SERVER_PROGRAM, "--listen", "127.0.0.1:0", "--data", data_.string(),
                                         "--vimba", VIMBA_PROGRAM};
        args.insert(args.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        EXPECT_EQ(posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        std::string said;
        const std::regex listening("listening on http://127\\.0\\.0\\.1:([0-9]+)/");
        std::smatch m;
        char buffer[256];
        while (!std::regex_search(said, m, listening)) {
            const ssize_t n = read(out[0], buffer, sizeof buffer);
            if (n <= 0) break;
            said.append(buffer, static_cast<std::size_t>(n));
        }
        log_ = out[0];
        if (!m.empty()) port_ = static_cast<unsigned short>(std::stoi(m[1]));
        EXPECT_NE(port_, 0) << said;
    }
    ~Server() {
        stop(SIGTERM);
        close(log_);
        if (owned_) fs::remove_all(data_);
    }
    void stop(int signal) {
        if (pid_ < 0) return;
        kill(pid_, signal);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
    }
    unsigned short port() const { return port_; }
    pid_t pid() const { return pid_; }
    const fs::path& data() const { return data_; }
    // The game processes it has started and not yet reaped.
    std::vector<pid_t> games() const {
        std::vector<pid_t> children;
        std::ifstream in("/proc/" + std::to_string(pid_) + "/task/" + std::to_string(pid_) + "/children");
        for (pid_t child; in >> child;) children.push_back(child);
        return children;
    }

private:
    fs::path data_ = fs::temp_directory_path() / ("vimba-server-test-" + std::to_string(getpid()) + "-" +
                                                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
    bool owned_;
    pid_t pid_ = -1;
    int log_ = -1;
    unsigned short port_ = 0;
};

}  // namespace server_test
