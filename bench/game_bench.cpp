// The cost of one game turn in memory: the turn start with its full redraw
// and a monster phase, as CPU time per turn (median over repetitions), and
// the bytes the terminal frame writer would send for the picture each turn.
#include <benchmark/benchmark.h>

#include <string>

#include "console/console.hpp"
#include "console/frame_writer.hpp"
#include "console/testing.hpp"
#include "game/game.hpp"

namespace {

// A human fighter at level 8 standing in the middle of an ordinary room.
struct Table {
    con::ScriptedTerminal term;
    con::Console con{term};
    con::Rng rng;
    game::Game g{{}, con, rng};
    game::GameState saved;

    Table() {
        term.setTimeOfDay({12, 0, 0, 0});
        for (const char* key : {"1", "B", "\r", "2", "1"}) term.script(key);
        game::characterCreation(g);
        game::worldSetup(g);
        game::Player& p = g.state.player;
        p.level = 8;
        p.row = 5;
        p.col = 10;
        game::World& w = g.state.world;
        w.roomRow = w.goalRow == 3 && w.goalCol == 3 ? 4 : 3;
        w.roomCol = 3;
        game::roomEntry(g);
        saved = g.state;
    }

    // One turn from the saved state, so every turn has the same room to draw;
    // the generator runs on, so the floor colours differ from turn to turn.
    game::Phase turn() {
        g.state = saved;
        const game::Phase next = game::turnStart(g);
        game::monsterPhase(g);
        return next;
    }
};

void BM_Turn(benchmark::State& state) {
    Table t;
    if (t.turn() != game::Phase::commandRead) state.SkipWithError("the turn did not reach the command");
    for (auto _ : state) {
        t.turn();
        benchmark::DoNotOptimize(t.con.screen());
    }
}
BENCHMARK(BM_Turn)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

// The picture is sent once per turn, when the game waits for the command;
// the turn start redraws everything, but only changed cells go out.
void BM_TurnFrameBytes(benchmark::State& state) {
    Table t;
    con::FrameWriter writer;
    writer.frame(t.con.screen(), false);
    double bytes = 0;
    for (auto _ : state) {
        t.g.state = t.saved;
        game::turnStart(t.g);
        bytes += static_cast<double>(writer.frame(t.con.screen(), false).size());
        game::monsterPhase(t.g);
    }
    state.counters["bytes_per_turn"] = benchmark::Counter(bytes, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_TurnFrameBytes)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace
