// The real server as a test starts it: on a free loopback port, with a data
// folder of the test's own or the one given, and the vimba built beside it.
// It is stopped and reaped, and a folder of its own removed, on every way
// out of the test, a failed ASSERT included; it ends with the test process
// even when that is killed.
#pragma once

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace server_test {

namespace fs = std::filesystem;

// A folder of the test's own under the system's temporary folder, removed
// when the test leaves its scope however it leaves.
class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& tag = "")
        : path_(fs::temp_directory_path() / ("vimba-server-test-" + std::to_string(getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name() + tag)) {
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~ScratchFolder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

class Server {
public:
    // A server on `data` (by default a fresh folder of the test's own,
    // removed at the end), with `arguments` after its usual ones.
    explicit Server(std::optional<fs::path> data = std::nullopt, const std::vector<std::string>& arguments = {}) {
        if (data) {
            data_ = *data;
        } else {
            owned_.emplace("-data");
            data_ = owned_->path();
        }
        fs::create_directories(data_);
        // What it logs goes to a file in memory, which never fills and
        // holds it.
        log_ = memfd_create("vimba-server-log", MFD_CLOEXEC);
        if (log_ < 0) {
            ADD_FAILURE() << "memfd_create: " << std::strerror(errno);
            return;
        }
        std::vector<std::string> args = {VIMBA_SERVER_PROGRAM, "--listen", "127.0.0.1:0", "--data", data_.string(),
                                         "--vimba", VIMBA_PROGRAM};
        args.insert(args.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        const pid_t parent = getpid();
        pid_ = fork();
        if (pid_ == 0) {
            // Only async-signal-safe calls until exec. Killed with the test.
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (getppid() != parent) _exit(127);
            dup2(log_, 2);
            execve(argv[0], argv.data(), environ);
            _exit(127);
        }
        if (pid_ < 0) {
            ADD_FAILURE() << "fork: " << std::strerror(errno);
            return;
        }
        const std::regex listening("listening on http://127\\.0\\.0\\.1:([0-9]+)/");
        std::smatch m;
        const auto deadline = std::chrono::steady_clock::now() + kStartPatience;
        std::string said = log();
        while (!std::regex_search(said, m, listening)) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                break;
            }
            if (std::chrono::steady_clock::now() > deadline) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            said = log();
        }
        if (!m.empty()) port_ = static_cast<unsigned short>(std::stoi(m[1]));
        EXPECT_NE(port_, 0) << said;
    }
    ~Server() {
        stop(SIGTERM);
        if (log_ >= 0) close(log_);
    }
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // What it has logged so far.
    std::string log() const {
        std::string text;
        char buffer[4096];
        for (off_t at = 0;;) {
            const ssize_t n = pread(log_, buffer, sizeof buffer, at);
            if (n <= 0) return text;
            text.append(buffer, static_cast<std::size_t>(n));
            at += n;
        }
    }

    // Sends `signal` and reaps the server; one that has not ended after
    // kStopPatience is killed.
    void stop(int signal) {
        if (pid_ <= 0) return;
        kill(pid_, signal);
        const auto deadline = std::chrono::steady_clock::now() + kStopPatience;
        int status = 0;
        while (waitpid(pid_, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                ADD_FAILURE() << "the server did not end on signal " << signal;
                kill(pid_, SIGKILL);
                waitpid(pid_, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        pid_ = -1;
    }
    unsigned short port() const { return port_; }
    pid_t pid() const { return pid_; }
    const fs::path& data() const { return data_; }
    // The game processes it has started and not yet reaped, by whichever
    // of its threads started them.
    std::vector<pid_t> games() const {
        std::vector<pid_t> children;
        std::error_code gone;
        for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid_) + "/task", gone)) {
            std::ifstream in(task.path() / "children");
            for (pid_t child; in >> child;) children.push_back(child);
        }
        return children;
    }

private:
    // Far beyond what a loaded machine takes: only against a hang.
    static constexpr std::chrono::seconds kStartPatience{60};
    static constexpr std::chrono::seconds kStopPatience{30};

    std::optional<ScratchFolder> owned_;
    fs::path data_;
    pid_t pid_ = -1;
    int log_ = -1;
    unsigned short port_ = 0;
};

}  // namespace server_test
