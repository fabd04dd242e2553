// What accounts and the hall of fame cost the server: one registration's
// hash and one login's check (Argon2id at the interactive limits), the
// server's replay check of one finished game's recording, and ranking a
// board of 10,000 checked games.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "server/play/game_figures.hpp"
#include "server/players/hall_of_fame.hpp"
#include "server/players/password_hash.hpp"
#include "server/storage/sqlite_game_store.hpp"
#include "server/storage/sqlite_player_store.hpp"
#include "server/storage/sqlite_statement.hpp"

namespace {

namespace fs = std::filesystem;

// Times password hashing, the check of a replayed recording and the ranking query, each with its
// inputs prepared before the timed loop so that only the operation itself is measured. The
// recordings come from files under GOLDEN_DIR, read whole and in binary-neutral form by this
// helper, while the ranking works on a temporary database filled through the same store classes
// that are then queried.
std::string golden(const std::string& name) {
    std::ifstream in(std::string(GOLDEN_DIR) + "/" + name + ".rec");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void RegisterHash(benchmark::State& state) {
    server::startSodium();
    for (auto _ : state) benchmark::DoNotOptimize(server::hashPassword("correct horse battery", server::interactiveCost()));
}
BENCHMARK(RegisterHash)->Unit(benchmark::kMillisecond)->UseRealTime();

void LoginCheck(benchmark::State& state) {
    server::startSodium();
    // Hashed once outside the loop, so the timing holds only the check, here of a password that
    // matches.
    const std::string stored = server::hashPassword("correct horse battery", server::interactiveCost());
    for (auto _ : state) benchmark::DoNotOptimize(server::passwordMatches("correct horse battery", stored));
}
BENCHMARK(LoginCheck)->Unit(benchmark::kMillisecond)->UseRealTime();

// One finished game's recording replayed and checked against its record.
void VerifyOneRecording(benchmark::State& state) {
    // Argument 0 picks the victory recording, 1 the level-up one.
    const std::string recording = golden(state.range(0) == 0 ? "victory" : "level-up");
    const auto replay = server::replayRecording(recording);
    server::GameRecord record;
    // The figures come from a replay of the same recording, so the record and the check's own
    // replay agree.
    record.figures = server::figuresOf(*replay);
    for (auto _ : state) benchmark::DoNotOptimize(server::verifyRecording(record, recording));
    state.counters["keys"] = static_cast<double>(replay->keys);
}
BENCHMARK(VerifyOneRecording)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A board of 10,000 checked games in the store: the best 100, overall and
// for one race.
void RankTenThousand(benchmark::State& state) {
    // The process id keeps benchmarks running side by side out of each other's folders; the
    // removal below clears what an earlier process with the same id may have left.
    const fs::path dir = fs::temp_directory_path() / ("vimba-rank-bench-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    {
        // The inner block closes both filling stores before the ranking opens the database again.
        server::SqliteGameStore games(dir / "vimba.db");
        server::SqlitePlayerStore players(dir / "vimba.db");
        const char* races[] = {"Haltija", "Ihminen", "Hobitti", "Maahinen", "Kääpiö", "Hiisi", "Peikko"};
        std::vector<std::int64_t> accounts;
        for (int a = 0; a < 500; ++a)
            accounts.push_back(players.createAccount("p" + std::to_string(a), "p" + std::to_string(a), "h", 0)->id);
        // Games are dealt out in turn by i % 500, so each of the 500 accounts owns 20.
        for (int i = 1; i <= 10000; ++i) {
            // Sixteen hex digits and the closing zero.
            char id[17];
            std::snprintf(id, sizeof id, "%016x", i);
            server::GameRecord g;
            g.id = id;
            g.status = server::GameStatus::finished;
            // Every fiftieth game is a victory, 200 in all.
            g.figures.outcome = i % 50 == 0 ? "victory" : "death";
            g.started = i;
            g.ended = i + 100;
            games.create(g);
            players.setOwner(id, {accounts[static_cast<std::size_t>(i) % accounts.size()], server::kFreeBoard, 0});
            server::Verdict v;
            v.figures.outcome = g.figures.outcome;
            v.figures.race = races[i % 7];
            v.figures.profession = "Taistelija";
            // 7919 shares no factor with 5000, so the points run through 0 to 4999 in scattered
            // order, each value twice: games i and i + 5000 tie. Game 1 gets 2919 points and so
            // level 5. The largest product, 79,190,000, still fits an int.
            v.figures.points = (i * 7919) % 5000;
            v.figures.level = v.figures.points / 500;
            v.figures.turn = i % 900;
            players.saveVerdict(id, v);
        }
    }
    server::SqlitePlayerStore players(dir / "vimba.db");
    server::HallQuery query;
    // Argument 1 narrows the board to one race of seven, 1,428 of the games; argument 0 leaves the
    // query at its defaults.
    if (state.range(0) == 1) query.race = "Hiisi";
    for (auto _ : state) benchmark::DoNotOptimize(players.ranking(query));
    fs::remove_all(dir);
}
// The library may call the function several times while it settles the iteration count, and each
// call fills the database anew, so a run takes far longer than the reported times suggest.
BENCHMARK(RankTenThousand)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
