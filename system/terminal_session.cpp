// Raw mode and signals, in the system layer. The handlers only note what happened and write a byte
// to a self-pipe, so that a program waiting in poll(2) wakes up; the program
// then gives the terminal back (or redraws) from ordinary code, between two
// frames. Only a second terminating signal, while the first is still not
// handled, restores the modes from inside the handler and ends at once.
#include "system/terminal_session.hpp"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>

#include "console/escape_codes.hpp"

namespace con {

namespace {

static_assert(std::atomic<int>::is_always_lock_free, "signal handlers need lock-free atomics");

// What the signal handlers share with the program. Handlers can reach nothing
// but static storage, and there is one terminal per process, so this is the
// one piece of global state of the terminal layer.
struct SignalShared {
    std::atomic<int> any{0};
    std::atomic<int> terminate{0};
    std::atomic<int> suspend{0};
    std::atomic<int> resumed{0};
    std::atomic<int> resized{0};
    int wakeRead = -1;
    int wakeWrite = -1;
    termios saved{};
    std::atomic<int> rawActive{0};
};

SignalShared shared;

constexpr int kHandled[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGTSTP, SIGCONT, SIGWINCH};

void onSignal(int sig) {
    const int savedErrno = errno;
    switch (sig) {
        case SIGINT:
        case SIGQUIT:
        case SIGTERM:
        case SIGHUP:
            if (shared.terminate.load() != 0) {
                // Still not handled: the program is stuck. Restore and go.
                if (shared.rawActive.load()) tcsetattr(STDIN_FILENO, TCSANOW, &shared.saved);
                constexpr std::string_view reset = escape::kResetAndShowCursor;
                [[maybe_unused]] const ssize_t n = write(STDOUT_FILENO, reset.data(), reset.size());
                _exit(128 + sig);
            }
            shared.terminate.store(sig);
            break;
        case SIGTSTP: shared.suspend.store(1); break;
        case SIGCONT: shared.resumed.store(1); break;
        case SIGWINCH: shared.resized.store(1); break;
        default: break;
    }
    shared.any.store(1);
    const char byte = 0;
    [[maybe_unused]] const ssize_t n = write(shared.wakeWrite, &byte, 1);
    errno = savedErrno;
}

void install(int sig, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    // Reads and writes of the programs (a file being viewed) go on after a
    // resize; only poll(2) is meant to wake up, and it does so regardless.
    action.sa_flags = SA_RESTART;
    sigaction(sig, &action, nullptr);
}

void drainWakePipe() {
    char buf[64];
    while (read(shared.wakeRead, buf, sizeof buf) > 0) {
    }
}

}  // namespace

TerminalSession::TerminalSession() {
    int fds[2];
    if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) == 0) {
        shared.wakeRead = fds[0];
        shared.wakeWrite = fds[1];
    }
    tcgetattr(STDIN_FILENO, &shared.saved);
    for (int sig : kHandled) install(sig, onSignal);
    enterRaw();
}

TerminalSession::~TerminalSession() {
    leaveRaw();
    for (int sig : kHandled) install(sig, SIG_DFL);
    close(shared.wakeRead);
    close(shared.wakeWrite);
    shared.wakeRead = shared.wakeWrite = -1;
}

void TerminalSession::enterRaw() {
    termios raw = shared.saved;
    raw.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INLCR | IGNCR | INPCK | ISTRIP | IXON);
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    raw.c_cflag |= CS8;
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN);
    raw.c_lflag |= ISIG;
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    // Keys typed before now stay in the queue.
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    shared.rawActive.store(1);
}

void TerminalSession::leaveRaw() {
    if (!shared.rawActive.exchange(0)) return;
    // After Ctrl-Z or Ctrl-C the shell may already have taken the terminal
    // back; a background process setting modes would then be stopped by
    // SIGTTOU and never finish, so it is held off for this call.
    sigset_t ttou;
    sigset_t before;
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    sigprocmask(SIG_BLOCK, &ttou, &before);
    // Drain first, so no frame byte is left to be processed in the old modes.
    tcsetattr(STDIN_FILENO, TCSADRAIN, &shared.saved);
    sigprocmask(SIG_SETMASK, &before, nullptr);
}

bool TerminalSession::signalPending() const { return shared.any.load(std::memory_order_relaxed) != 0; }

SignalEvents TerminalSession::takeSignals() {
    shared.any.store(0);
    drainWakePipe();
    SignalEvents ev;
    ev.terminate = shared.terminate.load();
    ev.suspend = shared.suspend.exchange(0) != 0;
    ev.resumed = shared.resumed.exchange(0) != 0;
    ev.resized = shared.resized.exchange(0) != 0;
    return ev;
}

int TerminalSession::wakeFd() const { return shared.wakeRead; }

void TerminalSession::clearWake() { drainWakePipe(); }

int TerminalSession::terminateRequested() const { return shared.terminate.load(); }

TerminalSize TerminalSession::size() const {
    winsize ws{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) != 0 && ioctl(STDIN_FILENO, TIOCGWINSZ, &ws) != 0) return {};
    return {ws.ws_row, ws.ws_col};
}

void TerminalSession::suspend() {
    leaveRaw();
    install(SIGTSTP, SIG_DFL);
    raise(SIGTSTP);
    // Continued.
    install(SIGTSTP, onSignal);
    enterRaw();
}

void TerminalSession::dieBy(int signal) {
    leaveRaw();
    install(signal, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(signal);
    _exit(128 + signal);
}

}  // namespace con
