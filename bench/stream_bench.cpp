// The viewer streaming 200 MB files, beside a plain C loop that counts the
// letters of the same file and a minimal C viewer (minimal_viewer.c): a file
// without letters and a text file, in memory (the scripted terminal) and
// through the real terminal code on a pseudo-terminal of 80 x 25, whose
// output is read and thrown away. MB/s of file, and MB/s of the viewer
// process's CPU time, which show its own cost (its instructions per MB too,
// where the machine counts them). Both viewers swallow keys typed while a
// page streams, so a page pause gets its key in ping-pong, the same way for
// both: one space once the viewer sleeps with all its output read, and no
// other until it has written again.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <linux/perf_event.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "console/console.hpp"
#include "system/run_on_terminal.hpp"
#include "viewer/viewer.hpp"
#include "viewer_run.hpp"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kMegabyte = 1000 * 1000;
constexpr std::size_t kFileBytes = 200 * kMegabyte;
constexpr std::size_t kLettersPerPage = 20 * 79;

struct StreamFile {
    std::string name;
    std::size_t pages = 0;  // page pauses on the way through
};

bool isLetter(unsigned char c) { return c >= 65 && c <= 122; }

// Text made of Finnish-looking words, punctuation and line breaks; or every
// byte but the 58 the viewer shows.
std::string makeFile(bool text) {
    const std::string name = text ? "text.txt" : "letterfree.bin";
    std::mt19937 gen(12);
    std::string dropped;
    for (int b = 0; b < 256; ++b)
        if (!isLetter(static_cast<unsigned char>(b))) dropped += static_cast<char>(b);
    static const std::array<const char*, 12> kWords = {"kissa", "talo", "Makkara", "oli", "kerran", "ja",
                                                       "metsässä", "Hirvi", "juoksee", "nopeasti", "kohti", "järveä"};
    std::ofstream out(name, std::ios::binary);
    std::string chunk;
    for (std::size_t written = 0; written < kFileBytes;) {
        chunk.clear();
        while (chunk.size() < kMegabyte) {
            if (text) {
                chunk += kWords[gen() % kWords.size()];
                chunk += gen() % 9 == 0 ? ",\n" : " ";
            } else {
                chunk += dropped[gen() % dropped.size()];
            }
        }
        chunk.resize(std::min(chunk.size(), kFileBytes - written));
        out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        written += chunk.size();
    }
    return name;
}

// The working directory holds the files alone, so the viewer's directory
// listing stays one screen; made once for every benchmark of the run, and
// removed at its end (not by the viewer processes forked meanwhile).
class ScratchDirectory {
public:
    ScratchDirectory() : dir_(fs::temp_directory_path() / ("vimba_stream_bench_" + std::to_string(getpid()))) {
        fs::create_directories(dir_);
        fs::current_path(dir_);
    }
    ~ScratchDirectory() {
        if (getpid() != owner_) return;
        std::error_code ignored;
        fs::current_path(fs::temp_directory_path(), ignored);
        fs::remove_all(dir_, ignored);
    }
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

private:
    pid_t owner_ = getpid();
    fs::path dir_;
};

const StreamFile& file(bool text) {
    static const ScratchDirectory scratch;
    static std::array<StreamFile, 2> files;
    StreamFile& f = files[text ? 1 : 0];
    if (f.name.empty()) {
        f.name = makeFile(text);
        std::ifstream in(f.name, std::ios::binary);
        std::vector<char> block(1 << 16);
        std::size_t letters = 0;
        while (in.read(block.data(), static_cast<std::streamsize>(block.size())) || in.gcount() > 0)
            for (std::streamsize i = 0; i < in.gcount(); ++i) letters += isLetter(static_cast<unsigned char>(block[static_cast<std::size_t>(i)]));
        f.pages = letters == 0 ? 0 : (letters - 1) / kLettersPerPage;
    }
    return f;
}

void report(benchmark::State& state) {
    state.counters["MB/s"] = benchmark::Counter(static_cast<double>(kFileBytes) / kMegabyte,
                                                benchmark::Counter::kIsIterationInvariantRate);
}

// The plain C loop: fread a block, count the bytes 65 to 122.
void BM_CLoop(benchmark::State& state) {
    const StreamFile& f = file(state.range(0) == 1);
    static char block[1 << 16];
    for (auto _ : state) {
        FILE* in = std::fopen(f.name.c_str(), "rb");
        long count = 0;
        std::size_t n;
        while ((n = std::fread(block, 1, sizeof block, in)) > 0)
            for (std::size_t i = 0; i < n; ++i) count += block[i] >= 65 && block[i] <= 122;
        std::fclose(in);
        benchmark::DoNotOptimize(count);
    }
    report(state);
}

void BM_ViewerInMemory(benchmark::State& state) {
    const StreamFile& f = file(state.range(0) == 1);
    for (auto _ : state) {
        if (!viewWholeFile(f.name, f.pages)) state.SkipWithError("the viewer stopped before the end of the file");
    }
    report(state);
}

// How far the process `pid` has read the file `name`, from its open file's
// position in /proc.
long long readPosition(pid_t pid, const std::string& name) {
    const fs::path fds = "/proc/" + std::to_string(pid) + "/fd";
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(fds, ec)) {
        if (fs::read_symlink(entry.path(), ec).filename() != name) continue;
        std::ifstream info("/proc/" + std::to_string(pid) + "/fdinfo/" + entry.path().filename().string());
        std::string key;
        long long pos = 0;
        info >> key >> pos;
        return pos;
    }
    return -1;
}

// Drains the terminal's output; true once `mark` has been seen, or, without
// a mark, when anything came.
bool drain(int master, std::string& seen, const std::string& mark) {
    char buf[1 << 16];
    bool any = false;
    for (;;) {
        const ssize_t n = read(master, buf, sizeof buf);
        if (n <= 0) break;
        any = true;
        if (!mark.empty()) {
            seen.append(buf, static_cast<std::size_t>(n));
            if (seen.size() > 4096) seen.erase(0, seen.size() - 4096);
        }
    }
    return mark.empty() ? any : seen.find(mark) != std::string::npos;
}

// Whether the process behind `stat` (its open /proc/PID/stat) sleeps: with
// its output all read, a viewer sleeps only where it waits for a key.
bool sleeping(int stat) {
    char buf[256];
    const ssize_t n = pread(stat, buf, sizeof buf - 1, 0);
    if (n <= 0) return false;
    buf[n] = '\0';
    const char* close = std::strrchr(buf, ')');
    return close != nullptr && close[1] == ' ' && close[2] == 'S';
}

// The page keys in ping-pong: a space once the viewer sleeps with its output
// all read, then none until it has written again. A space that comes while
// a page streams (the viewer was only waiting to write) is swallowed like
// any key there, and the next pause gets its own.
class PageKeys {
public:
    PageKeys(int master, pid_t pid)
        : master_(master), stat_(open(("/proc/" + std::to_string(pid) + "/stat").c_str(), O_RDONLY)) {}
    ~PageKeys() { close(stat_); }
    PageKeys(const PageKeys&) = delete;
    PageKeys& operator=(const PageKeys&) = delete;

    // One round: the output read, and a space typed if the viewer waits.
    void serve(std::string& seen) {
        if (drain(master_, seen, "")) answered_ = false;
        if (answered_ || !sleeping(stat_) || drain(master_, seen, "")) return;
        if (write(master_, " ", 1) == 1) {
            answered_ = true;
            ++spaces_;
        }
    }
    long spaces() const { return spaces_; }

private:
    int master_;
    int stat_;
    bool answered_ = false;
    long spaces_ = 0;
};

double seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; }

// Counts the instructions `pid` runs from now on (user and kernel), where the
// machine allows it; -1 where it does not.
int openInstructionCounter(pid_t pid) {
    perf_event_attr attr{};
    attr.type = PERF_TYPE_HARDWARE;
    attr.size = sizeof attr;
    attr.config = PERF_COUNT_HW_INSTRUCTIONS;
    return static_cast<int>(syscall(SYS_perf_event_open, &attr, pid, -1, -1, 0));
}

long long instructions(int counter) {
    long long count = -1;
    if (counter < 0 || read(counter, &count, sizeof count) != sizeof count) return -1;
    close(counter);
    return count;
}

// What a stream on the terminal cost the viewer process.
struct StreamCost {
    double cpuSeconds = 0;
    long long instructions = -1;
};

// One viewer streaming `f` on a pseudo-terminal of 80 x 25 to the end of the
// file, its output read and thrown away: `child` runs the viewer in the
// forked process; `askedName` says whether it asks for the file's name at
// "filukka:" first. The iteration time runs from the name (or the start) to
// the last byte read; then a lone Esc ends the viewer.
// With `floodBytes`, keys ("x") are typed as fast as the terminal takes them
// until that many have gone in, while the stream runs.
StreamCost streamOnPty(benchmark::State& state, const StreamFile& f, const std::function<int()>& child,
                       bool askedName, std::size_t floodBytes = 0) {
    using Clock = std::chrono::steady_clock;
    // The viewer process must not write out what this one has buffered.
    std::fflush(nullptr);
    std::cout.flush();
    int master = -1;
    winsize size{25, 80, 0, 0};
    const pid_t pid = forkpty(&master, nullptr, nullptr, &size);
    if (pid == 0) std::_Exit(child());
    const int counter = openInstructionCounter(pid);
    fcntl(master, F_SETFL, O_NONBLOCK);
    std::string seen;
    if (askedName) {
        while (!drain(master, seen, "filukka:")) {
            pollfd p{master, POLLIN, 0};
            poll(&p, 1, 100);
        }
        const std::string typed = f.name + "\r";
        if (write(master, typed.data(), typed.size()) < 0) state.SkipWithError("no terminal");
    }
    // The driver's short waits for output end within microseconds.
    prctl(PR_SET_TIMERSLACK, 1000UL);
    PageKeys pageKeys(master, pid);
    const auto start = Clock::now();
    auto lastLook = start;
    const auto total = static_cast<long long>(kFileBytes);
    const std::string flood(4096, 'x');
    std::size_t flooded = 0;
    const timespec shortWait{0, 20'000};
    for (;;) {
        while (flooded < floodBytes) {
            const ssize_t n = write(master, flood.data(), std::min(flood.size(), floodBytes - flooded));
            if (n <= 0) break;
            flooded += static_cast<std::size_t>(n);
        }
        if (f.pages > 0)
            pageKeys.serve(seen);
        else
            drain(master, seen, "");
        pollfd p{master, POLLIN, 0};
        ppoll(&p, 1, &shortWait, nullptr);
        if (Clock::now() - lastLook > std::chrono::milliseconds(5)) {
            lastLook = Clock::now();
            if (readPosition(pid, f.name) >= total) break;
        }
    }
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    if (floodBytes > 0) state.counters["flood_MB_in"] = static_cast<double>(flooded) / kMegabyte;
    // The pages of the last block read still get their spaces; then a lone
    // Esc ends the viewer.
    for (const auto until = Clock::now() + std::chrono::milliseconds(200); Clock::now() < until;) {
        if (f.pages > 0) pageKeys.serve(seen);
        pollfd p{master, POLLIN, 0};
        ppoll(&p, 1, &shortWait, nullptr);
    }
    if (f.pages > 0) state.counters["page_keys"] = static_cast<double>(pageKeys.spaces());
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    drain(master, seen, "");
    if (write(master, "\x1b", 1) < 0) state.SkipWithError("no terminal");
    int status = 0;
    rusage usage{};
    while (wait4(pid, &status, WNOHANG, &usage) == 0) {
        drain(master, seen, "");
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    close(master);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("the viewer did not end with Esc");
    return {seconds(usage.ru_utime) + seconds(usage.ru_stime), instructions(counter)};
}

// MB/s of file per second of the viewer's own CPU time (on the text file the
// wall time also holds the waits of page pauses for the next space), and the
// instructions it ran for each MB.
void reportStream(benchmark::State& state, const StreamCost& total) {
    report(state);
    const double megabytes = static_cast<double>(state.iterations()) * static_cast<double>(kFileBytes) / kMegabyte;
    state.counters["MB/s_of_viewer_CPU"] = megabytes / total.cpuSeconds;
    if (total.instructions >= 0)
        state.counters["M_instructions_per_MB"] = static_cast<double>(total.instructions) / 1e6 / megabytes;
}

template <typename Run>
void repeatStream(benchmark::State& state, Run run) {
    StreamCost total;
    total.instructions = 0;
    for (auto _ : state) {
        const StreamCost cost = run();
        total.cpuSeconds += cost.cpuSeconds;
        total.instructions = cost.instructions < 0 || total.instructions < 0 ? -1 : total.instructions + cost.instructions;
    }
    reportStream(state, total);
}

void BM_ViewerOnTerminal(benchmark::State& state) {
    const StreamFile& f = file(state.range(0) == 1);
    repeatStream(state, [&] {
        return streamOnPty(
            state, f, [] { return con::runOnTerminal("selain", [](con::Console& console) { viewer::runViewer(console); }); },
            true);
    });
}

// The letter-free stream while 50 MB of keys are typed, which it takes and
// drops as it goes.
void BM_ViewerOnTerminalUnderAKeyFlood(benchmark::State& state) {
    const StreamFile& f = file(false);
    repeatStream(state, [&] {
        return streamOnPty(
            state, f, [] { return con::runOnTerminal("selain", [](con::Console& console) { viewer::runViewer(console); }); },
            true, 50 * kMegabyte);
    });
}

// The minimal C viewer (minimal_viewer.c) on the same terminal and file.
void BM_MinimalCViewerOnTerminal(benchmark::State& state) {
    const StreamFile& f = file(state.range(0) == 1);
    repeatStream(state, [&] {
        return streamOnPty(
            state, f,
            [&f] {
                execl(MINIMAL_VIEWER_PATH, "minimal_viewer", f.name.c_str(), static_cast<char*>(nullptr));
                return 127;
            },
            false);
    });
}

BENCHMARK(BM_CLoop)->ArgName("text")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_ViewerInMemory)->ArgName("text")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
// The viewer and the minimal C viewer in turns, so a busy machine slows both.
BENCHMARK(BM_ViewerOnTerminal)
    ->ArgName("text")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->UseManualTime();
BENCHMARK(BM_ViewerOnTerminalUnderAKeyFlood)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->UseManualTime();
BENCHMARK(BM_MinimalCViewerOnTerminal)
    ->ArgName("text")
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->UseManualTime();

}  // namespace
