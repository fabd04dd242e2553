// Bytes the terminal gets for the frames users see: a game turn (the median
// over five games of random keys), the first frame (the title), a clear into
// a new colour (key "1" from the title) and a full repaint (after a resize),
// on a terminal of exactly 80 x 25 as the game is usually played.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "console/console.hpp"
#include "console/frame_writer.hpp"
#include "console/keys.hpp"
#include "console/testing.hpp"
#include "game/game.hpp"

namespace {

// "1", the five letters of the name, Enter, a race and a profession.
constexpr std::size_t kCreationKeys = 9;

// The in-memory terminal, with every frame written by a real frame writer:
// the bytes sent between two keys (a turn draws, and waits for tones, more
// than once) add up to one entry of `sizes`.
class FrameSizes final : public con::ScriptedTerminal {
public:
    FrameSizes() { writer.setExactFit(true); }

    void present(const con::Screen& screen, bool cursorVisible) override {
        ScriptedTerminal::present(screen, cursorVisible);
        sinceKey_ += writer.frame(screen, cursorVisible).size();
    }
    void blockForNewKey() override {
        sizes.push_back(sinceKey_);
        sinceKey_ = 0;
        ScriptedTerminal::blockForNewKey();
    }

    con::FrameWriter writer;
    std::vector<std::size_t> sizes;

private:
    std::size_t sinceKey_ = 0;
};

double median(std::vector<std::size_t> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : static_cast<double>(v[v.size() / 2]);
}

struct Game {
    std::vector<std::size_t> frames;  // the bytes sent before each key
    std::size_t repaint = 0;          // the picture at the end, drawn again
};

// A game from its title on: "1", a name, a race and a profession, then
// `turns` keys: mostly moves and waits, and the keys of the level-up prompt.
Game play(unsigned seed, int turns) {
    static const std::vector<std::string> kPool = {"8", "2", "4", "6", "8", "2", "4", "6", "5", "5",
                                                   con::keys::up, con::keys::down, con::keys::left, con::keys::right,
                                                   "i", "d", "h", "s"};
    std::mt19937 gen(seed);
    FrameSizes term;
    term.setTimeOfDay({12, static_cast<int>(seed % 60), 0, 0});
    for (const char* key : {"1", "Aarne", "\r", "1", "1"}) term.scriptText(key);
    std::uniform_int_distribution<std::size_t> pick(0, kPool.size() - 1);
    for (int i = 0; i < turns; ++i) term.script(kPool[pick(gen)]);
    con::Console console(term);
    con::Rng rng;
    game::Game g{{}, console, rng};
    try {
        game::run(g);
    } catch (const con::ScriptExhausted&) {
    } catch (const con::ProgramEnded&) {
    }
    return {term.sizes, term.writer.repaint().size()};
}

void BM_FrameBytes(benchmark::State& state) {
    std::vector<std::size_t> turns, first, cleared, repaints;
    for (auto _ : state) {
        for (unsigned seed = 1; seed <= 5; ++seed) {
            const Game game = play(seed, 200);
            first.push_back(game.frames.at(0));
            cleared.push_back(game.frames.at(1));
            turns.insert(turns.end(), game.frames.begin() + kCreationKeys, game.frames.end());
            repaints.push_back(game.repaint);
        }
    }
    state.counters["turn_median_B"] = median(turns);
    double sum = 0;
    for (const std::size_t t : turns) sum += static_cast<double>(t);
    state.counters["turn_mean_B"] = turns.empty() ? 0.0 : sum / static_cast<double>(turns.size());
    state.counters["first_frame_B"] = median(first);
    state.counters["clear_into_colour_B"] = median(cleared);
    state.counters["repaint_B"] = median(repaints);
    state.counters["turn_frames"] = static_cast<double>(turns.size());
    state.counters["empty_turn_frames"] = static_cast<double>(std::count(turns.begin(), turns.end(), 0));
}
BENCHMARK(BM_FrameBytes)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
