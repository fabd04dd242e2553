// Streaming a large file of mixed bytes through the viewer to its end, with a
// key for every page pause: throughput in MB of file per second, and the peak
// memory of the process, which must stay the same whatever the file's size.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "viewer_run.hpp"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kMegabyte = 1000 * 1000;
constexpr std::size_t kLettersPerPage = 20 * 79;

struct ScratchFile {
    std::string name;
    std::size_t bytes = 0;
    std::size_t pauses = 0;  // page pauses the viewer makes on the way through
};

// Files of pseudo-random bytes in a scratch directory that is also the
// working directory, so the viewer's directory listing stays one screen.
class ScratchDirectory {
public:
    ScratchDirectory() : dir_(fs::temp_directory_path() / ("viewer_bench_" + std::to_string(::getpid()))) {
        fs::create_directories(dir_);
        fs::current_path(dir_);
    }
    ~ScratchDirectory() {
        std::error_code ignored;
        fs::current_path(fs::temp_directory_path(), ignored);
        fs::remove_all(dir_, ignored);
    }
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    const ScratchFile& file(std::size_t megabytes) {
        auto found = files_.find(megabytes);
        if (found == files_.end()) found = files_.emplace(megabytes, make(megabytes)).first;
        return found->second;
    }

private:
    static ScratchFile make(std::size_t megabytes) {
        ScratchFile f{"mixed" + std::to_string(megabytes) + ".bin", megabytes * kMegabyte, 0};
        std::mt19937 gen(static_cast<std::uint32_t>(megabytes));
        std::vector<char> chunk(kMegabyte);
        std::size_t letters = 0;
        std::ofstream out(f.name, std::ios::binary);
        for (std::size_t m = 0; m < megabytes; ++m) {
            for (char& c : chunk) {
                const auto byte = static_cast<unsigned char>(gen());
                letters += byte >= 'A' && byte <= 'z';
                c = static_cast<char>(byte);
            }
            out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        }
        // Every letter after a full page's worth opens a new page.
        f.pauses = letters == 0 ? 0 : (letters - 1) / kLettersPerPage;
        return f;
    }

    fs::path dir_;
    std::map<std::size_t, ScratchFile> files_;
};

double peakMegabytes() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_ViewerStreamsFile(benchmark::State& state) {
    static ScratchDirectory scratch;
    const ScratchFile& file = scratch.file(static_cast<std::size_t>(state.range(0)));
    const double peakBefore = peakMegabytes();
    for (auto _ : state) {
        if (!viewWholeFile(file.name, file.pauses)) state.SkipWithError("the viewer stopped before the end of the file");
    }
    const double peakAfter = peakMegabytes();
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.bytes));
    state.counters["MB/s"] = benchmark::Counter(static_cast<double>(file.bytes) / kMegabyte,
                                                benchmark::Counter::kIsIterationInvariantRate);
    state.counters["peak_rss_MB"] = peakAfter;
    state.counters["rss_growth_MB"] = peakAfter - peakBefore;
}
BENCHMARK(BM_ViewerStreamsFile)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->Repetitions(5);

}  // namespace
