#include "server/play/game_sandbox.hpp"

#include <linux/seccomp.h>
#include <seccomp.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <fcntl.h>
#include <sys/prctl.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

namespace server {

namespace {

// Stands for the game's process id in the filter until the child knows it.
constexpr std::uint32_t kSelfPlaceholder = 0x5eccc0de;

// The tone socket's number in the game (game_process.cpp).
constexpr int kToneDescriptor = 3;

// What the game and its C library call, found by tracing games that play,
// continue (holding their recording with flock), end by a signal and send
// tones.
constexpr std::array<std::string_view, 61> kAllowed = {
    "read", "write", "readv", "writev", "pread64", "pwrite64", "lseek", "close",
    "openat", "open", "newfstatat", "fstat", "stat", "lstat", "statx", "access", "faccessat", "faccessat2",
    "rename", "renameat", "renameat2", "unlink", "unlinkat", "ftruncate", "fsync", "fdatasync",
    "fcntl", "flock", "pipe2", "poll", "ppoll", "select", "pselect6", "nanosleep", "clock_nanosleep",
    "clock_gettime", "gettimeofday", "time", "getpid", "gettid", "getrandom",
    "mmap", "munmap", "mprotect", "mremap", "madvise", "brk",
    "rt_sigaction", "rt_sigprocmask", "rt_sigreturn", "sigaltstack", "restart_syscall", "futex",
    "set_tid_address", "set_robust_list", "rseq", "arch_prctl", "sched_yield", "exit", "exit_group", "uname"};

// The terminal requests the game makes: its modes and its size.
constexpr std::array<unsigned long, 5> kTerminalRequests = {TCGETS, TCSETS, TCSETSW, TCSETSF, TIOCGWINSZ};

// In a build with the sanitizers the game itself makes many more calls (its
// shadow memory, its reports): there the filter lets everything through but
// the calls that reach outside the game.
constexpr std::array<std::string_view, 19> kDeniedBesideSanitizers = {
    "socket", "socketpair", "connect", "bind", "listen", "accept", "accept4", "execve", "fork", "vfork", "clone",
    "clone3", "ptrace", "process_vm_readv", "process_vm_writev", "kill", "tkill", "pidfd_open", "pidfd_send_signal"};

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

struct FilterDeleter {
    void operator()(void* ctx) const { seccomp_release(ctx); }
};

void check(int rc, const char* what) {
    if (rc < 0) throw std::system_error(-rc, std::generic_category(), what);
}

int number(std::string_view name) { return seccomp_syscall_resolve_name(std::string(name).c_str()); }

void allow(scmp_filter_ctx ctx, std::string_view name) {
    if (const int nr = number(name); nr != __NR_SCMP_ERROR) check(seccomp_rule_add(ctx, SCMP_ACT_ALLOW, nr, 0), "seccomp_rule_add");
}

void allowed(scmp_filter_ctx ctx) {
    for (const std::string_view name : kAllowed) allow(ctx, name);
    for (const unsigned long request : kTerminalRequests)
        check(seccomp_rule_add(ctx, SCMP_ACT_ALLOW, SCMP_SYS(ioctl), 1, SCMP_A1(SCMP_CMP_EQ, request)), "ioctl rule");
    // Tones, on their socket only.
    check(seccomp_rule_add(ctx, SCMP_ACT_ALLOW, SCMP_SYS(sendto), 1, SCMP_A0(SCMP_CMP_EQ, kToneDescriptor)),
          "sendto rule");
    // Reading a limit, never setting one.
    check(seccomp_rule_add(ctx, SCMP_ACT_ALLOW, SCMP_SYS(prlimit64), 1, SCMP_A2(SCMP_CMP_EQ, 0)), "prlimit rule");
    // A game ended by a signal ends by that signal, sent to itself.
    check(seccomp_rule_add(ctx, SCMP_ACT_ALLOW, SCMP_SYS(tgkill), 2, SCMP_A0(SCMP_CMP_EQ, kSelfPlaceholder),
                           SCMP_A1(SCMP_CMP_EQ, kSelfPlaceholder)),
          "tgkill rule");
    check(seccomp_rule_add(ctx, SCMP_ACT_ALLOW, SCMP_SYS(kill), 1, SCMP_A0(SCMP_CMP_EQ, kSelfPlaceholder)),
          "kill rule");
    // The one exec: the game's program, from its descriptor.
    check(seccomp_rule_add(ctx, SCMP_ACT_ALLOW, SCMP_SYS(execveat), 2,
                           SCMP_A0(SCMP_CMP_EQ, static_cast<scmp_datum_t>(kProgramDescriptor)),
                           SCMP_A4(SCMP_CMP_EQ, static_cast<scmp_datum_t>(AT_EMPTY_PATH))),
          "execveat rule");
}

void denied(scmp_filter_ctx ctx) {
    for (const std::string_view name : kDeniedBesideSanitizers)
        if (const int nr = number(name); nr != __NR_SCMP_ERROR)
            check(seccomp_rule_add(ctx, SCMP_ACT_ERRNO(EPERM), nr, 0), "seccomp_rule_add");
    check(seccomp_rule_add(ctx, SCMP_ACT_ERRNO(EPERM), SCMP_SYS(execveat), 1,
                           SCMP_A0(SCMP_CMP_NE, static_cast<scmp_datum_t>(kProgramDescriptor))),
          "execveat rule");
}

}  // namespace

std::vector<sock_filter> gameFilter() {
    const std::unique_ptr<void, FilterDeleter> ctx(seccomp_init(kSanitized ? SCMP_ACT_ALLOW : SCMP_ACT_ERRNO(EPERM)));
    if (!ctx) throw std::system_error(ENOMEM, std::generic_category(), "seccomp_init");
    if (kSanitized)
        denied(ctx.get());
    else
        allowed(ctx.get());
    // No_new_privs is set by the child itself, before the filter.
    check(seccomp_attr_set(ctx.get(), SCMP_FLTATR_CTL_NNP, 0), "seccomp_attr_set");

    const int out = memfd_create("game-filter", MFD_CLOEXEC);
    if (out < 0) throw std::system_error(errno, std::generic_category(), "memfd_create");
    const int exported = seccomp_export_bpf(ctx.get(), out);
    const off_t size = lseek(out, 0, SEEK_END);
    std::vector<sock_filter> program(size > 0 ? static_cast<std::size_t>(size) / sizeof(sock_filter) : 0);
    const ssize_t read = size > 0 ? pread(out, program.data(), static_cast<std::size_t>(size), 0) : -1;
    close(out);
    check(exported, "seccomp_export_bpf");
    if (read != size) throw std::system_error(EIO, std::generic_category(), "seccomp filter");
    return program;
}

bool enterGameFilter(std::vector<sock_filter>& filter, pid_t self) {
    for (sock_filter& instruction : filter)
        if (instruction.k == kSelfPlaceholder) instruction.k = static_cast<std::uint32_t>(self);
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return false;
    const sock_fprog program{static_cast<unsigned short>(filter.size()), filter.data()};
    return prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

}  // namespace server
