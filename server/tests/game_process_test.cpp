// A game process as startGame makes it, read from outside through /proc:
// its limits, user, sandbox, environment and descriptors, and nothing of the
// process that started it; and the real vimba started so plays cell for
// cell as its own replay draws. Each wait is for what the game writes, with
// a generous patience, so that a loaded machine only makes it slower.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "server/play/game_process.hpp"
#include "server/play/replay_frames.hpp"
#include "server/wire/terminal_model.hpp"
#include "loopback_harness.hpp"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

using loopback::kPatience;

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

fs::path procOf(pid_t pid) { return "/proc/" + std::to_string(pid); }

// A folder with the game's recording, opened as the server opens it and
// handed to the game; removed with everything in it on every way out.
struct GameFolder {
    fs::path path;
    int recording = -1;
    GameFolder() {
        std::string pattern = (fs::temp_directory_path() / "vimba-launch-XXXXXX").string();
        path = mkdtemp(pattern.data());
        recording = open((path / "game.rec").c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        EXPECT_GE(recording, 0);
    }
    ~GameFolder() {
        close(recording);
        fs::remove_all(path);
    }
};

// The game started, then killed and reaped and its descriptors closed
// however the test ends.
struct StartedGame {
    server::GameProcess process;
    explicit StartedGame(const server::GameLaunch& launch) : process(server::startGame(launch)) {}
    ~StartedGame() {
        kill(process.pid, SIGKILL);
        waitpid(process.pid, nullptr, 0);
        close(process.terminal);
        close(process.tones);
    }
    // Reads the terminal into `model` until `done` holds; false after kPatience.
    bool readUntil(server::TerminalModel& model, const std::function<bool()>& done) const {
        const auto start = Clock::now();
        while (!done()) {
            if (Clock::now() - start > kPatience) return false;
            pollfd ready{process.terminal, POLLIN, 0};
            if (poll(&ready, 1, 200) <= 0) continue;
            char bytes[4096];
            const ssize_t n = read(process.terminal, bytes, sizeof bytes);
            if (n > 0) model.feed({bytes, static_cast<std::size_t>(n)});
        }
        return true;
    }
};

// A new game from `clock`, recording into the folder's file.
server::GameLaunch launchIn(const GameFolder& folder, const std::string& clock) {
    return {VIMBA_PROGRAM,
            {"--record-fd", std::to_string(server::kRecordingDescriptor), "--clock", clock},
            folder.path,
            server::Limits{},
            server::unprivilegedUser(),
            folder.recording};
}

bool drawn(const server::TerminalModel& model) {
    for (int row = 1; row <= server::kGameRows; ++row)
        if (model.rowText(row).find_first_not_of(' ') != std::string::npos) return true;
    return false;
}

// "Max open files  16  16  files" and the like, by name: soft and hard.
std::map<std::string, std::pair<std::string, std::string>> processLimits(pid_t pid) {
    std::istringstream in(readFile(procOf(pid) / "limits"));
    std::map<std::string, std::pair<std::string, std::string>> limits;
    std::string line;
    std::getline(in, line);  // the heading
    while (std::getline(in, line)) {
        const std::size_t values = line.find_first_not_of(' ', line.find("  "));
        std::istringstream rest(line.substr(values));
        std::string soft, hard;
        rest >> soft >> hard;
        limits[line.substr(0, line.find("  "))] = {soft, hard};
    }
    return limits;
}

// The fields of /proc/PID/status by name, the name's colon and tab taken off.
std::map<std::string, std::string> processStatus(pid_t pid) {
    std::istringstream in(readFile(procOf(pid) / "status"));
    std::map<std::string, std::string> fields;
    for (std::string line; std::getline(in, line);) {
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        const std::size_t value = line.find_first_not_of(" \t", colon + 1);
        fields[line.substr(0, colon)] = value == std::string::npos ? "" : line.substr(value);
    }
    return fields;
}

std::vector<std::string> processEnvironment(pid_t pid) {
    std::vector<std::string> environment;
    std::istringstream in(readFile(procOf(pid) / "environ"));
    for (std::string entry; std::getline(in, entry, '\0');) environment.push_back(entry);
    return environment;
}

TEST(GameProcess, RunsWithItsLimitsUserSandboxEnvironmentAndOnlyItsOwnDescriptors) {
    GameFolder folder;
    // A descriptor of the starter's without close-on-exec, as a library
    // might leave one: the game must not get it.
    int leaked[2];
    ASSERT_EQ(pipe(leaked), 0);
    // A signal ignored and one blocked, as the server has them: the game
    // gets neither.
    const auto ignored = signal(SIGPIPE, SIG_IGN);
    sigset_t blocked, before;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGUSR1);
    pthread_sigmask(SIG_BLOCK, &blocked, &before);
    const server::GameLaunch launch = launchIn(folder, "12:00:00.00");
    const StartedGame game(launch);
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    signal(SIGPIPE, ignored);
    close(leaked[1]);
    server::TerminalModel screen(server::kGameRows, server::kGameColumns);
    // Drawn: the game runs its program, past everything set before it.
    ASSERT_TRUE(game.readUntil(screen, [&] { return drawn(screen); }));
    const pid_t pid = game.process.pid;
    EXPECT_EQ(fs::read_symlink(procOf(pid) / "exe"), fs::canonical(VIMBA_PROGRAM));
    EXPECT_EQ(fs::read_symlink(procOf(pid) / "cwd"), fs::canonical(folder.path));

    const auto limits = processLimits(pid);
    const std::vector<std::pair<std::string, long>> expected = {
        {"Max cpu time", launch.limits.cpuSeconds},
        {"Max file size", 64L * 1024 * 1024},
        {"Max core file size", 0},
        {"Max processes", 0},
        {"Max open files", launch.limits.openFiles},
#if !defined(__SANITIZE_ADDRESS__)
        {"Max address space", launch.limits.memoryBytes},
#endif
    };
    for (const auto& [name, value] : expected) {
        ASSERT_TRUE(limits.contains(name)) << name;
        EXPECT_EQ(limits.at(name).first, std::to_string(value)) << name;
        EXPECT_EQ(limits.at(name).second, std::to_string(value)) << name << ": the game could raise it";
    }

    auto status = processStatus(pid);
    const std::string uid = std::to_string(launch.runAs ? launch.runAs->uid : geteuid());
    const std::string gid = std::to_string(launch.runAs ? launch.runAs->gid : getegid());
    EXPECT_EQ(status["Uid"], uid + "\t" + uid + "\t" + uid + "\t" + uid);
    EXPECT_EQ(status["Gid"], gid + "\t" + gid + "\t" + gid + "\t" + gid);
    if (launch.runAs) {
        EXPECT_EQ(status["Groups"], "");
    }
    EXPECT_EQ(status["NoNewPrivs"], "1");
    EXPECT_EQ(status["Seccomp"], "2");
    EXPECT_EQ(status["SigBlk"], "0000000000000000");
    EXPECT_EQ(status["SigIgn"], "0000000000000000");

    EXPECT_EQ(processEnvironment(pid), server::gameEnvironment());

    // A session of its own with the terminal as its controlling one.
    std::istringstream statLine(readFile(procOf(pid) / "stat"));
    std::string field;
    std::vector<std::string> fields;
    while (statLine >> field) fields.push_back(field);
    ASSERT_GT(fields.size(), 6u);
    EXPECT_EQ(fields[5], std::to_string(pid)) << "session";
    const std::string terminal = ptsname(game.process.terminal);
    struct stat device{};
    ASSERT_EQ(stat(terminal.c_str(), &device), 0);
    EXPECT_EQ(fields[6], std::to_string(device.st_rdev)) << "controlling terminal";

    // 0 to 2 the terminal, 3 the tone socket, 4 the recording, and beyond
    // them only what the game opens itself: the pipe that wakes its waits.
    struct stat leakedPipe{};
    ASSERT_EQ(fstat(leaked[0], &leakedPipe), 0);
    const std::string leakedTarget = "pipe:[" + std::to_string(leakedPipe.st_ino) + "]";
    std::set<int> descriptors;
    for (const auto& entry : fs::directory_iterator(procOf(pid) / "fd")) {
        const int number = std::stoi(entry.path().filename().string());
        descriptors.insert(number);
        const fs::path target = fs::read_symlink(entry.path());
        if (number <= 2)
            EXPECT_EQ(target, terminal) << number;
        else if (number == 3)
            EXPECT_TRUE(target.string().starts_with("socket:")) << target;
        else if (number == server::kRecordingDescriptor)
            EXPECT_EQ(target, fs::canonical(folder.path) / "game.rec");
        else
            EXPECT_TRUE(target.string().starts_with("pipe:") && target != leakedTarget) << number << " " << target;
    }
    for (const int number : {0, 1, 2, 3, server::kRecordingDescriptor})
        EXPECT_TRUE(descriptors.contains(number)) << number;
    close(leaked[0]);
}

TEST(GameProcess, AGameStartedSoPlaysCellForCellAsItsReplayDraws) {
    GameFolder folder;
    const StartedGame game(launchIn(folder, "13:13:13.13"));
    server::TerminalModel live(server::kGameRows, server::kGameColumns);
    ASSERT_TRUE(game.readUntil(live, [&] { return drawn(live); }));
    // A character made and a few steps walked: the name, race, profession,
    // then moves.
    const std::string keys = "1Leo\r21668";
    ASSERT_EQ(write(game.process.terminal, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));

    // The replay of the recording once it holds every key, beside the
    // terminal until the two agree.
    std::string recording;
    const fs::path file = folder.path / "game.rec";
    const auto holdsAll = [&] {
        recording = readFile(file);
        const std::optional<server::ReplayFrames> frames = server::replayFrames(recording, 0, server::kFramesPerPage);
        return frames && frames->total == keys.size() + 1;
    };
    for (const auto start = Clock::now(); !holdsAll() && Clock::now() - start < kPatience;) {
        pollfd ready{game.process.terminal, POLLIN, 0};
        if (poll(&ready, 1, 50) <= 0) continue;
        char bytes[4096];
        const ssize_t n = read(game.process.terminal, bytes, sizeof bytes);
        if (n > 0) live.feed({bytes, static_cast<std::size_t>(n)});
    }
    ASSERT_TRUE(holdsAll()) << recording;
    server::TerminalModel replayed(server::kGameRows, server::kGameColumns);
    const std::optional<server::ReplayFrames> frames = server::replayFrames(recording, 0, server::kFramesPerPage);
    for (const std::string& step : frames->steps) replayed.feed(step);

    EXPECT_TRUE(game.readUntil(live, [&] { return loopback::samePicture(live, replayed); }));
    loopback::expectSamePicture(live, replayed);
}

}  // namespace
