// What a second of continuous tone costs the audio thread: the synthesis of
// 48000 samples, in the 256-sample blocks a device takes, at the game's low
// pitches (the most harmonics) and at higher ones.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>

#include "sound/tone_renderer.hpp"

namespace {

void BM_OneSecondOfTone(benchmark::State& state) {
    const int frequency = static_cast<int>(state.range(0));
    sound::ToneRenderer renderer(sound::kSampleRate);
    std::array<std::int16_t, 256> block{};
    for (auto _ : state) {
        renderer.add({frequency, renderer.cursor(), sound::kSampleRate});
        for (int n = 0; n < sound::kSampleRate; n += static_cast<int>(block.size())) {
            renderer.render(block);
            benchmark::DoNotOptimize(block.data());
        }
    }
}
BENCHMARK(BM_OneSecondOfTone)->Arg(37)->Arg(44)->Arg(440)->Arg(4100)->Unit(benchmark::kMillisecond);

}  // namespace
