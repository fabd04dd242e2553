// Bytes the terminal gets for the frames users see: a game turn (the median
// over five games of random keys, which mostly stay in the start room, whose
// floor is all one colour), the turns of games that walk from room to room
// (ordinary rooms, with the start room apart), the first frame (the title),
// a clear into a new colour (key "1" from the title) and a full repaint
// (after a resize), on a terminal of exactly 80 x 25 as the game is usually
// played.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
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
        inStartRoom.push_back(state && state->world.roomRow == game::kStartRoom.row &&
                              state->world.roomCol == game::kStartRoom.col);
        sinceKey_ = 0;
        if (scriptDone() && nextKey && keysLeft > 0) {
            --keysLeft;
            script(nextKey());
        }
        ScriptedTerminal::blockForNewKey();
    }

    con::FrameWriter writer;
    std::vector<std::size_t> sizes;
    // Whether the frames before each key showed the start room.
    std::vector<bool> inStartRoom;
    // The game, once it runs, and the keys chosen as it goes.
    const game::GameState* state = nullptr;
    std::function<std::string()> nextKey;
    int keysLeft = 0;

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

double percentile(std::vector<std::size_t> v, double p) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : static_cast<double>(v[static_cast<std::size_t>(p * static_cast<double>(v.size() - 1))]);
}

double mean(const std::vector<std::size_t>& v) {
    double sum = 0;
    for (const std::size_t t : v) sum += static_cast<double>(t);
    return v.empty() ? 0.0 : sum / static_cast<double>(v.size());
}

// Three keys in four walk towards the east door of the room and through it,
// room after room; the others are waits, moves the other ways and the
// answers of the level-up screen.
std::string walkingKey(const game::GameState& s, std::mt19937& gen) {
    static const std::vector<std::string> kOthers = {"8", "2", "4", "5", "i", "d", "h", "s"};
    if (gen() % 4 == 0) return kOthers[gen() % kOthers.size()];
    const game::Player& p = s.player;
    if (p.row < game::kDoorRow) return "2";
    if (p.row > game::kDoorRow) return "8";
    return "6";
}

void BM_WalkingTurnBytes(benchmark::State& state) {
    std::vector<std::size_t> ordinary, start;
    int games = 0;
    for (auto _ : state) {
        for (unsigned seed = 1; seed <= 5; ++seed, ++games) {
            std::mt19937 gen(seed);
            FrameSizes term;
            term.setTimeOfDay({9, static_cast<int>(seed % 60), 0, 0});
            for (const char* key : {"1", "Aarne", "\r", "2", "1"}) term.scriptText(key);
            con::Console console(term);
            con::Rng rng;
            game::Game g{{}, console, rng};
            term.state = &g.state;
            term.nextKey = [&] { return walkingKey(g.state, gen); };
            term.keysLeft = 300;
            try {
                game::run(g);
            } catch (const con::ScriptExhausted&) {
            } catch (const con::ProgramEnded&) {
            }
            for (std::size_t i = kCreationKeys; i < term.sizes.size(); ++i)
                (term.inStartRoom[i] ? start : ordinary).push_back(term.sizes[i]);
        }
    }
    state.counters["games"] = games;
    state.counters["ordinary_turns"] = static_cast<double>(ordinary.size());
    state.counters["ordinary_median_B"] = percentile(ordinary, 0.5);
    state.counters["ordinary_p95_B"] = percentile(ordinary, 0.95);
    state.counters["ordinary_mean_B"] = mean(ordinary);
    state.counters["start_room_turns"] = static_cast<double>(start.size());
    state.counters["start_room_median_B"] = percentile(start, 0.5);
    state.counters["start_room_mean_B"] = mean(start);
}
BENCHMARK(BM_WalkingTurnBytes)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
