// A replay of 10,000 keys to the end in memory, as the headless replay runs
// it without writing the screens: mood screens, help screens and full turn
// redraws, one recorded key at a time. Also the size of the recording.
#include <benchmark/benchmark.h>

#include <sstream>
#include <string>
#include <vector>

#include "console/recording.hpp"
#include "console/replay_terminal.hpp"
#include "game/replay.hpp"

namespace {

struct Quiet : con::ReplayControls {
    void beforeKey(std::size_t, const con::Screen&) override {}
    void atEnd(std::size_t, const con::Screen&) override {}
};

std::string tenThousandKeys() {
    std::vector<std::string> keys = {"1", "L", "o", "n", "g", "\r", "2", "1"};
    const std::vector<std::string> block = {"t", "+", "-", "z", "?", "x"};
    while (keys.size() < 10'000) keys.insert(keys.end(), block.begin(), block.end());
    keys.resize(10'000);
    std::string text = con::recording::header("1.0.0", {10, 20, 30, 40});
    for (const std::string& k : keys) text += con::recording::keyLine(k);
    return text;
}

void BM_ReplayTenThousandKeys(benchmark::State& state) {
    const std::string recording = tenThousandKeys();
    for (auto _ : state) {
        std::istringstream in(recording);
        const con::recording::Recording read = con::recording::readRecording(in);
        Quiet quiet;
        benchmark::DoNotOptimize(game::replayInMemory(read, quiet).keys);
    }
    state.counters["recording_bytes"] = static_cast<double>(recording.size());
}
BENCHMARK(BM_ReplayTenThousandKeys)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
