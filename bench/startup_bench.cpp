// Start-up of the three programs on a pseudo-terminal of 80 x 25, beside a
// bare C++ program (bare_program.cpp): the time from the fork to the first
// byte on the terminal and the peak memory of the process, with the default
// sound setting and with VIMBA_SOUND=off. The programs take turns, so a busy
// machine slows them alike; once the first byte has come, SIGTERM ends a
// program that waits for keys.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>

namespace {

struct Program {
    const char* name;
    const char* path;
};

constexpr std::array<Program, 4> kPrograms{{
    {"vimba", VIMBA_PATH},
    {"selain", SELAIN_PATH},
    {"mainos", MAINOS_PATH},
    {"bare", BARE_PROGRAM_PATH},
}};

struct Start {
    double firstByteSeconds = 0;
    double peakMegabytes = 0;
};

Start startOnce(const Program& program, bool soundOff) {
    using Clock = std::chrono::steady_clock;
    int master = -1;
    winsize size{25, 80, 0, 0};
    const auto forked = Clock::now();
    const pid_t pid = forkpty(&master, nullptr, nullptr, &size);
    if (pid == 0) {
        if (soundOff)
            setenv("VIMBA_SOUND", "off", 1);
        else
            unsetenv("VIMBA_SOUND");
        execl(program.path, program.name, static_cast<char*>(nullptr));
        std::_Exit(127);
    }
    Start start;
    char buf[4096];
    for (;;) {
        pollfd p{master, POLLIN, 0};
        if (poll(&p, 1, 5000) <= 0) break;
        if (read(master, buf, sizeof buf) > 0) break;
    }
    start.firstByteSeconds = std::chrono::duration<double>(Clock::now() - forked).count();
    kill(pid, SIGTERM);
    fcntl(master, F_SETFL, O_NONBLOCK);
    int status = 0;
    rusage usage{};
    while (wait4(pid, &status, WNOHANG, &usage) == 0) {
        while (read(master, buf, sizeof buf) > 0) {
        }
        pollfd p{master, POLLIN, 0};
        poll(&p, 1, 5);
    }
    close(master);
    start.peakMegabytes = static_cast<double>(usage.ru_maxrss) / 1024.0;
    return start;
}

// Arguments: the program (0 vimba, 1 selain, 2 mainos, 3 bare) and whether
// the sound is off.
void BM_StartUp(benchmark::State& state) {
    const Program& program = kPrograms[static_cast<std::size_t>(state.range(0))];
    double peak = 0;
    for (auto _ : state) {
        const Start start = startOnce(program, state.range(1) == 1);
        state.SetIterationTime(start.firstByteSeconds);
        peak = start.peakMegabytes;
    }
    state.SetLabel(std::string(program.name) + (state.range(1) == 1 ? " VIMBA_SOUND=off" : ""));
    state.counters["peak_rss_MB"] = peak;
}
BENCHMARK(BM_StartUp)
    ->ArgNames({"program", "off"})
    ->Args({3, 0})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Args({2, 0})
    ->Args({2, 1})
    ->Iterations(20)
    ->Repetitions(3)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
