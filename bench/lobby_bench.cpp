// What the lobby's figures of live games cost the server per /api/games,
// with 500 live games of 5,000 keys each, both ways side by side:
//   Replayed: each game's recording read and replayed from its first key,
//     as the lobby did before (at most every 2 s for a game with new keys,
//     so with every player typing, each request replays every game);
//   Reported: the figures the game last said of itself (its progress line),
//     which is what the lobby does now; and the cost of reading one progress
//     line, paid once a key as the line comes, not per request.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "game/progress_line.hpp"
#include "server/play/game_figures.hpp"
#include "server/play/game_progress.hpp"
#include "server/play/lobby.hpp"
#include "server/storage/recording_folder.hpp"

namespace {

namespace fs = std::filesystem;

constexpr int kGames = 500;
constexpr std::size_t kKeys = 5000;

// A character made, then walking about: kKeys keys in all.
std::string longRecording() {
    std::string text = "vimba-recording 1 vimba 1.0.0\nclock 10:00:00.00\n1 L e o Enter 2 1\n";
    const char* moves[] = {"6", "2", "4", "8"};
    for (std::size_t k = 7; k < kKeys; ++k) text += std::string(moves[k % 4]) + (k % 20 == 19 ? "\n" : " ");
    return text + "\n";
}

std::string gameId(int n) {
    char id[17];
    std::snprintf(id, sizeof id, "%016x", n + 1);
    return id;
}

struct LiveGames {
    fs::path folder = fs::temp_directory_path() / ("vimba-lobby-bench-" + std::to_string(getpid()));
    server::RecordingFolder recordings{folder};
    std::vector<server::GameRecord> records;
    std::string progress;  // what one game says of itself

    LiveGames() {
        fs::create_directories(folder);
        const std::string text = longRecording();
        for (int n = 0; n < kGames; ++n) {
            std::ofstream(recordings.fileFor(gameId(n)), std::ios::binary) << text;
            server::GameRecord r;
            r.id = gameId(n);
            records.push_back(r);
        }
        const auto replay = server::replayRecording(text);
        progress = game::progressLine(replay->player, replay->ending, replay->keys);
    }
    ~LiveGames() { fs::remove_all(folder); }
};

void LobbyReplayed(benchmark::State& state) {
    LiveGames live;
    for (auto _ : state) {
        nlohmann::json list = nlohmann::json::array();
        for (server::GameRecord r : live.records) {
            const auto replay = server::replayRecording(*live.recordings.read(r.id));
            r.figures = server::figuresOf(*replay);
            r.figures.outcome.clear();
            list.push_back(server::gameJson(r));
        }
        benchmark::DoNotOptimize(list.dump());
    }
    state.counters["games"] = kGames;
    state.counters["keysEach"] = static_cast<double>(server::replayRecording(longRecording())->keys);
}
BENCHMARK(LobbyReplayed)->Unit(benchmark::kMillisecond)->Iterations(2);

void LobbyReported(benchmark::State& state) {
    LiveGames live;
    std::vector<server::GameFigures> reported(kGames, *server::parseProgressLine(live.progress));
    for (auto _ : state) {
        nlohmann::json list = nlohmann::json::array();
        for (std::size_t i = 0; i < live.records.size(); ++i) {
            server::GameRecord r = live.records[i];
            r.figures = reported[i];
            r.figures.outcome.clear();
            list.push_back(server::gameJson(r));
        }
        benchmark::DoNotOptimize(list.dump());
    }
    state.counters["games"] = kGames;
}
BENCHMARK(LobbyReported)->Unit(benchmark::kMillisecond);

void ProgressLineRead(benchmark::State& state) {
    LiveGames live;
    for (auto _ : state) benchmark::DoNotOptimize(server::parseProgressLine(live.progress));
}
BENCHMARK(ProgressLineRead)->Unit(benchmark::kMicrosecond);

}  // namespace
