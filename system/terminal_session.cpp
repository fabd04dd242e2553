// Raw mode and signals, in the system layer. The handlers of the signals
// that end a process only note what happened and write a byte to a
// self-pipe, so that a program waiting in poll(2) wakes up; the program then
// gives the terminal back from ordinary code, between two frames. Two cases
// give it back from inside the handler, with only async-signal-safe calls,
// and end at once: a second terminating signal while the first is still not
// handled (the program is stuck), and a crash signal.
#include "system/terminal_session.hpp"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <iterator>
#include <string_view>
#include <vector>

#include "console/escape_codes.hpp"

namespace con {

namespace {

static_assert(std::atomic<int>::is_always_lock_free, "signal handlers need lock-free atomics");

// Every signal whose default action ends the process without a core dump,
// and those with a core dump that come from outside rather than from a
// faulting instruction: all end the program through the self-pipe.
constexpr int kTerminating[] = {SIGHUP,  SIGINT,  SIGQUIT, SIGTERM, SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2, SIGPOLL,
                                SIGPROF, SIGVTALRM, SIGXCPU, SIGXFSZ, SIGSTKFLT, SIGPWR};
// Signals of a fault in the program itself: there is no going on after them.
constexpr int kCrash[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS, SIGTRAP};
constexpr int kEvents[] = {SIGTSTP, SIGCONT, SIGWINCH};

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
    int savedOutputFlags = 0;
    std::atomic<int> rawActive{0};
    // What the crash signals did before: the default action, or a
    // sanitizer's report, which then still comes after the terminal is
    // given back.
    struct sigaction previousCrash[std::size(kCrash)] = {};
};

SignalShared shared;

// The real-time signals end a process too; glibc keeps the first few.
std::vector<int> terminatingSignals() {
    std::vector<int> signals(std::begin(kTerminating), std::end(kTerminating));
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) signals.push_back(sig);
    return signals;
}

// Async-signal-safe: the reset bytes (while raw, stdout does not block, so a
// terminal that does not read gets what fits), then the saved modes and
// flags.
void giveBackFromHandler() {
    constexpr std::string_view reset = escape::kResetAndShowCursor;
    [[maybe_unused]] const ssize_t n = write(STDOUT_FILENO, reset.data(), reset.size());
    if (!shared.rawActive.exchange(0)) return;
    tcsetattr(STDIN_FILENO, TCSANOW, &shared.saved);
    fcntl(STDOUT_FILENO, F_SETFL, shared.savedOutputFlags);
}

// The default action of `sig` once this handler returns: the signal is
// blocked while its handler runs, so the raised one waits until then.
void dieOnReturn(int sig) {
    signal(sig, SIG_DFL);
    raise(sig);
}

// A fault (si_code above 0) comes again when the handler returns, now to the
// previous action; a crash signal sent by someone is sent again.
void onCrash(int sig, siginfo_t* info, void*) {
    giveBackFromHandler();
    for (std::size_t i = 0; i < std::size(kCrash); ++i)
        if (kCrash[i] == sig) sigaction(sig, &shared.previousCrash[i], nullptr);
    if (info == nullptr || info->si_code <= 0) raise(sig);
}

void onSignal(int sig) {
    const int savedErrno = errno;
    switch (sig) {
        case SIGTSTP: shared.suspend.store(1); break;
        case SIGCONT: shared.resumed.store(1); break;
        case SIGWINCH: shared.resized.store(1); break;
        default:
            if (shared.terminate.load() != 0) {
                // Still not handled: the program is stuck. Restore and go.
                giveBackFromHandler();
                dieOnReturn(sig);
                errno = savedErrno;
                return;
            }
            shared.terminate.store(sig);
            break;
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

void installHandlers() {
    for (int sig : terminatingSignals()) install(sig, onSignal);
    for (int sig : kEvents) install(sig, onSignal);
    struct sigaction crash {};
    crash.sa_sigaction = onCrash;
    sigemptyset(&crash.sa_mask);
    crash.sa_flags = SA_SIGINFO;
    for (std::size_t i = 0; i < std::size(kCrash); ++i) sigaction(kCrash[i], &crash, &shared.previousCrash[i]);
}

void removeHandlers() {
    for (int sig : terminatingSignals()) install(sig, SIG_DFL);
    for (int sig : kEvents) install(sig, SIG_DFL);
    for (std::size_t i = 0; i < std::size(kCrash); ++i) sigaction(kCrash[i], &shared.previousCrash[i], nullptr);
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
    shared.savedOutputFlags = fcntl(STDOUT_FILENO, F_GETFL);
    installHandlers();
    enterRaw();
}

TerminalSession::~TerminalSession() {
    leaveRaw();
    removeHandlers();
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
    // Frames are written without blocking, so that a terminal that stops
    // reading cannot hold the program past a signal.
    fcntl(STDOUT_FILENO, F_SETFL, shared.savedOutputFlags | O_NONBLOCK);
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
    fcntl(STDOUT_FILENO, F_SETFL, shared.savedOutputFlags);
    // Drain first, so no frame byte is left to be processed in the old
    // modes; but a program that is ending by a signal does not wait for a
    // terminal that may not be reading.
    tcsetattr(STDIN_FILENO, shared.terminate.load() != 0 ? TCSANOW : TCSADRAIN, &shared.saved);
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

TerminalSize TerminalSession::size() const { return terminalSize(); }

TerminalSize terminalSize() {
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
