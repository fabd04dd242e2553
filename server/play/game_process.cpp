// A game is started without copying the server: the child is cloned with
// the server's memory shared (CLONE_VM) and the calling thread (the
// launcher's, live_game.cpp) held until the child has run its program
// (CLONE_VFORK), so that a start does not cost more as the server grows.
// Everything the child needs is prepared before the clone; the child then
// only makes system calls, the changes of user as raw ones (the C
// library's own would reach for the server's other threads, whose memory
// the child shares), and it runs with every signal blocked until its
// handlers are back to their defaults.
#include "server/play/game_process.hpp"

#include <fcntl.h>
#include <pty.h>
#include <pwd.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <termios.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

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

// A copy of `fd` above every number a game's descriptors go to.
int lifted(int fd) { return fcntl(fd, F_DUPFD, kProgramDescriptor + 1); }

// What the cloned child is given: all of it made before the clone.
struct ChildPlan {
    const GameLaunch* launch;
    const char* directory;
    int terminal;
    int tones;
    int program;
    int serverEnds[2];  // the server's ends of the terminal and the tone socket
    std::vector<sock_filter>* filter;
    char* const* argv;
    char* const* envp;
};

[[noreturn]] void becomeGame(const ChildPlan& plan) {
    const GameLaunch& launch = *plan.launch;
    // Ends with the server: a killed server's games end as on a hang-up,
    // with their recordings complete.
    prctl(PR_SET_PDEATHSIG, SIGHUP);
    // The server's handlers are gone before any signal can reach one.
    for (int s = 1; s < NSIG; ++s) signal(s, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    close(plan.serverEnds[0]);
    close(plan.serverEnds[1]);
    // Each descriptor handed over is first lifted above the numbers they
    // go to, so that none is overwritten by another on its way there.
    const int terminal = lifted(plan.terminal);
    const int tones = lifted(plan.tones);
    const int recording = launch.recording >= 0 ? lifted(launch.recording) : -1;
    const int program = lifted(plan.program);
    if (terminal < 0 || tones < 0 || program < 0 || (launch.recording >= 0 && recording < 0)) _exit(126);
    setsid();
    ioctl(terminal, TIOCSCTTY, 0);
    dup2(terminal, 0);
    dup2(terminal, 1);
    dup2(terminal, 2);
    dup2(tones, kToneDescriptor);
    if (recording >= 0 && dup2(recording, kRecordingDescriptor) < 0) _exit(126);
    if (dup3(program, kProgramDescriptor, O_CLOEXEC) < 0) _exit(126);
    close_range((launch.recording >= 0 ? kRecordingDescriptor : kToneDescriptor) + 1, kProgramDescriptor - 1, 0);
    close_range(kProgramDescriptor + 1, ~0U, 0);
    setLimit(RLIMIT_CPU, static_cast<rlim_t>(launch.limits.cpuSeconds));
    if (kLimitAddressSpace) setLimit(RLIMIT_AS, static_cast<rlim_t>(launch.limits.memoryBytes));
    setLimit(RLIMIT_NOFILE, static_cast<rlim_t>(launch.limits.openFiles));
    setLimit(RLIMIT_CORE, 0);
    setLimit(RLIMIT_FSIZE, 64L * 1024 * 1024);
    if (chdir(plan.directory) != 0) _exit(126);
    if (launch.runAs) {
        if (syscall(SYS_setgroups, 0, nullptr) != 0 || syscall(SYS_setgid, launch.runAs->gid) != 0 ||
            syscall(SYS_setuid, launch.runAs->uid) != 0)
            _exit(126);
    }
    // No child processes: after the user is set, so that the count is the
    // game user's.
    setLimit(RLIMIT_NPROC, 0);
    // Last: from here on only the filter's calls pass, and the one exec.
    if (!enterGameFilter(*plan.filter, getpid())) _exit(126);
    execveat(kProgramDescriptor, "", plan.argv, plan.envp, AT_EMPTY_PATH);
    _exit(127);
}

int childMain(void* plan) { becomeGame(*static_cast<const ChildPlan*>(plan)); }

// The child's own stack while it shares the server's memory: room for the
// few calls it makes, and for a sanitizer's larger frames.
constexpr std::size_t kChildStack = 256 * 1024;

// Clones the child that becomes the game; returns its process id, or -1
// with errno set. The calling thread waits until the child has run its
// program or ended.
pid_t cloneGame(ChildPlan& plan) {
    void* stack = mmap(nullptr, kChildStack, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if (stack == MAP_FAILED) return -1;
    sigset_t all, before;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &before);
    const pid_t pid = clone(childMain, static_cast<char*>(stack) + kChildStack, CLONE_VM | CLONE_VFORK | SIGCHLD, &plan);
    const int error = errno;
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
#if defined(__SANITIZE_ADDRESS__)
    // The child's frames were marked on this stack and never unwound.
    __asan_unpoison_memory_region(stack, kChildStack);
#endif
    munmap(stack, kChildStack);
    errno = error;
    return pid;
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
    ChildPlan plan{&launch,  directory.c_str(), slave,       pair[1],
                   program, {master, pair[0]},  &filter,     argv.data(), envp.data()};
    const pid_t pid = cloneGame(plan);
    const int cloneError = errno;
    close(program);
    close(slave);
    close(pair[1]);
    if (pid < 0) {
        close(master);
        close(pair[0]);
        throw std::system_error(cloneError, std::generic_category(), "clone");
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
