// A replay of 10,000 keys to the end in memory, as the headless replay runs
// it without writing the screens: mood screens, help screens and full turn
// redraws, one recorded key at a time. Also the size of the recording, and
// a step back at key 10,000 of a replay on a display.
#include <benchmark/benchmark.h>

#include <sstream>
#include <string>
#include <vector>

#include "console/recording.hpp"
#include "console/replay_terminal.hpp"
#include "console/testing.hpp"
#include "game/game.hpp"
#include "game/replay.hpp"

namespace {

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
        con::NoReplayControls quiet;
        benchmark::DoNotOptimize(game::replayInMemory(read, quiet).keys);
    }
    state.counters["recording_bytes"] = static_cast<double>(recording.size());
}
BENCHMARK(BM_ReplayTenThousandKeys)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The last thing a step back does: stops at the first key the replay shows.
struct ShowsAKey : con::ReplayControls {
    struct Shown {};
    void beforeKey(std::size_t, const con::Screen&) override { throw Shown{}; }
    void atEnd(std::size_t, const con::Screen&) override { throw Shown{}; }
};

// A step back at key 10,000 of a replay on a display: the game from its
// start with 9,999 keys in memory, to the picture before key 10,000.
void BM_StepBackAtKey10000(benchmark::State& state) {
    std::istringstream in(tenThousandKeys());
    const con::recording::Recording recording = con::recording::readRecording(in);
    for (auto _ : state) {
        con::ScriptedTerminal display;
        ShowsAKey controls;
        con::ReplayTerminal replay(recording, controls, &display, 9'999);
        con::Console console(replay);
        con::Rng rng;
        game::Game g{{}, console, rng};
        try {
            game::run(g);
        } catch (const ShowsAKey::Shown&) {
        }
        benchmark::DoNotOptimize(replay.keysDelivered());
    }
}
BENCHMARK(BM_StepBackAtKey10000)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
