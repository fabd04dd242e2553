// What a second of continuous tone costs the audio thread: the synthesis of
// 48000 samples, in the 256-sample blocks a device takes, at the game's low
// pitches (the most harmonics) and at higher ones; and what opening the
// speaker at the first tone costs.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <string>

#include "sound/open_speaker.hpp"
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

// What the first tone that sounds costs a program on a terminal: the speaker
// of the default setting chosen and opened (the audio library loaded and the
// device opened where there is one), and the tone handed over. Only the
// first opening in a process loads the library, so one iteration.
void BM_FirstToneOpensTheSpeaker(benchmark::State& state) {
    const auto clock = [] { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); };
    for (auto _ : state) {
        std::string problem;
        auto speaker = sound::openSpeaker(STDOUT_FILENO, clock, clock(), [] {}, problem);
        speaker->start(clock(), 44, 1 / 18.2);
        state.PauseTiming();
        speaker->stop(clock());
        speaker.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstToneOpensTheSpeaker)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
