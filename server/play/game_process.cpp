// Everything the child needs is prepared before fork(); between fork() and
// exec() it makes only async-signal-safe calls.
#include "server/play/game_process.hpp"

#include <fcntl.h>
#include <grp.h>
#include <pty.h>
#include <pwd.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "server/play/game_sandbox.hpp"

namespace server {

namespace {

// The tone socket's number in the game, as VIMBA_SOUND names it.
constexpr int kToneDescriptor = 3;

// A game built with AddressSanitizer (as the server is, in the sanitizer
// build) maps terabytes of shadow memory: an address-space limit would stop
// it at start.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kLimitAddressSpace = false;
#else
constexpr bool kLimitAddressSpace = true;
#endif

[[noreturn]] void throwErrno(const char* what) { throw std::system_error(errno, std::generic_category(), what); }

void setLimit(int resource, rlim_t value) {
    const rlimit limit{value, value};
    setrlimit(resource, &limit);
}

[[noreturn]] void becomeGame(const GameLaunch& launch, const char* directory, int terminal, int tones, int program,
                             std::vector<sock_filter>& filter, char* const* argv, char* const* envp) {
    // Ends with the server: a killed server's games end as on a hang-up,
    // with their recordings complete.
    prctl(PR_SET_PDEATHSIG, SIGHUP);
    sigset_t all;
    sigemptyset(&all);
    sigprocmask(SIG_SETMASK, &all, nullptr);
    for (int s = 1; s < NSIG; ++s) signal(s, SIG_DFL);
    setsid();
    ioctl(terminal, TIOCSCTTY, 0);
    dup2(terminal, 0);
    dup2(terminal, 1);
    dup2(terminal, 2);
    dup2(tones, kToneDescriptor);
    if (launch.recording >= 0 && dup2(launch.recording, kRecordingDescriptor) < 0) _exit(126);
    if (program != kProgramDescriptor && dup3(program, kProgramDescriptor, O_CLOEXEC) < 0) _exit(126);
    close_range((launch.recording >= 0 ? kRecordingDescriptor : kToneDescriptor) + 1, kProgramDescriptor - 1, 0);
    close_range(kProgramDescriptor + 1, ~0U, 0);
    setLimit(RLIMIT_CPU, static_cast<rlim_t>(launch.limits.cpuSeconds));
    if (kLimitAddressSpace) setLimit(RLIMIT_AS, static_cast<rlim_t>(launch.limits.memoryBytes));
    setLimit(RLIMIT_NOFILE, static_cast<rlim_t>(launch.limits.openFiles));
    setLimit(RLIMIT_CORE, 0);
    setLimit(RLIMIT_FSIZE, 64L * 1024 * 1024);
    if (chdir(directory) != 0) _exit(126);
    if (launch.runAs) {
        if (setgroups(0, nullptr) != 0 || setgid(launch.runAs->gid) != 0 || setuid(launch.runAs->uid) != 0)
            _exit(126);
    }
    // No child processes: after the user is set, so that the count is the
    // game user's.
    setLimit(RLIMIT_NPROC, 0);
    // Last: from here on only the filter's calls pass, and the one exec.
    if (!enterGameFilter(filter, getpid())) _exit(126);
    execveat(kProgramDescriptor, "", argv, envp, AT_EMPTY_PATH);
    _exit(127);
}

// The terminal's input side as the game sets it, from its first moment: a
// page's keys that arrive before the game has set its modes are neither
// echoed into the stream (where a page's bytes would draw on the pages of
// everyone watching) nor turned into other keys by the line discipline.
// The output side keeps its processing: what the game writes before and
// after its own modes comes out as it would on any terminal.
bool setInputRaw(int terminal) {
    termios modes{};
    if (tcgetattr(terminal, &modes) != 0) return false;
    modes.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INLCR | IGNCR | INPCK | ISTRIP | IXON | IXOFF);
    modes.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHOE | ECHOK | ECHONL | ECHOCTL | ECHOKE | ICANON | IEXTEN);
    modes.c_cflag |= CS8;
    modes.c_cc[VMIN] = 1;
    modes.c_cc[VTIME] = 0;
    return tcsetattr(terminal, TCSANOW, &modes) == 0;
}

}  // namespace

std::vector<std::string> gameEnvironment() {
    return {std::string("TERM=") + kGameTerm, "LANG=C.UTF-8", "HOME=/nonexistent",
            "VIMBA_SOUND=fd:" + std::to_string(kToneDescriptor), "VIMBA_PROGRESS=fd:" + std::to_string(kToneDescriptor),
            "VIMBA_END_LINE=off"};
}

GameProcess startGame(const GameLaunch& launch) {
    int master = -1, slave = -1;
    winsize size{};
    size.ws_row = kGameRows;
    size.ws_col = kGameColumns;
    if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) throwErrno("openpty");
    if (!setInputRaw(slave)) {
        const int error = errno;
        close(master);
        close(slave);
        throw std::system_error(error, std::generic_category(), "tcsetattr");
    }
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0) {
        close(master);
        close(slave);
        throwErrno("socketpair");
    }
    fcntl(master, F_SETFD, FD_CLOEXEC);
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    fcntl(pair[0], F_SETFL, fcntl(pair[0], F_GETFL) | O_NONBLOCK);

    std::vector<std::string> args{launch.program.string()};
    args.insert(args.end(), launch.arguments.begin(), launch.arguments.end());
    std::vector<char*> argv, envp;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> environment = gameEnvironment();
    for (std::string& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);

    const std::string directory = launch.directory.string();
    const auto closeAll = [&] {
        close(master);
        close(slave);
        close(pair[0]);
        close(pair[1]);
    };
    std::vector<sock_filter> filter;
    try {
        filter = gameFilter();
    } catch (...) {
        closeAll();
        throw;
    }
    const int program = open(args[0].c_str(), O_PATH | O_CLOEXEC);
    if (program < 0) {
        const int error = errno;
        closeAll();
        throw std::system_error(error, std::generic_category(), "open " + args[0]);
    }
    const pid_t pid = fork();
    if (pid == 0) {
        close(master);
        close(pair[0]);
        becomeGame(launch, directory.c_str(), slave, pair[1], program, filter, argv.data(), envp.data());
    }
    const int forkError = errno;
    close(program);
    close(slave);
    close(pair[1]);
    if (pid < 0) {
        close(master);
        close(pair[0]);
        throw std::system_error(forkError, std::generic_category(), "fork");
    }
    return {pid, master, pair[0]};
}

std::optional<RunAs> unprivilegedUser() {
    if (geteuid() != 0) return std::nullopt;
    const passwd* user = getpwnam("nobody");
    if (!user) return RunAs{65534, 65534};
    return RunAs{user->pw_uid, user->pw_gid};
}

}  // namespace server
