#include "server/players/offline_runs.hpp"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "console/recording.hpp"
#include "server/play/game_figures.hpp"
#include "server/players/hall_of_fame.hpp"
#include "server/secrets.hpp"

namespace server {

namespace {

// The account's runs compared whole: a run sent twice is one run.
constexpr std::size_t kRunsComparedForACopy = 1000;

bool sentAlready(PlayerStore& players, RecordingStore& recordings, const Account& account, std::string_view text) {
    for (const std::string& id : players.gamesOf(account.id, kRunsComparedForACopy)) {
        const std::optional<GameOwner> owner = players.owner(id);
        if (!owner || owner->board != kOfflineBoard) continue;
        const std::optional<std::string> kept = recordings.read(id);
        if (kept && *kept == text) return true;
    }
    return false;
}

// Written beside and renamed, so no half-written recording is ever read.
void keep(RecordingStore& recordings, const std::string& id, std::string_view text) {
    const std::filesystem::path file = recordings.fileFor(id);
    std::filesystem::path part = file;
    part += ".part";
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        if (!out.flush()) throw std::runtime_error("the recording could not be written");
    }
    std::filesystem::rename(part, file);
    recordings.keep(id, std::string(text));
}

}  // namespace

std::variant<OfflineRun, Refusal> acceptOfflineRun(PlayerStore& players, GameStore& games,
                                                   RecordingStore& recordings, const Account& account,
                                                   std::string_view recording, std::int64_t now) {
    if (recording.size() > kLargestOfflineRun) return Refusal{"the recording is too long to be checked here"};
    try {
        std::istringstream in{std::string(recording)};
        con::recording::readRecording(in);
    } catch (const con::recording::FormatError& e) {
        return Refusal{"not a recording (line " + std::to_string(e.line) + ": " + e.what() + ")"};
    }
    const std::optional<game::ReplayResult> replay = replayRecording(recording);
    if (!replay) return Refusal{"the recording cannot be replayed"};
    // Esc only pauses a run, here as on the server: only death and victory
    // end it.
    if (replay->ending != game::Ending::death && replay->ending != game::Ending::victory)
        return Refusal{"the game has not ended; it can go on in the browser"};
    if (sentAlready(players, recordings, account, recording)) return Refusal{"this run was sent already"};

    // The record says what the replay says, so the verdict turns on the
    // replay alone: the game must end exactly at the recording's last key.
    GameRecord record;
    record.id = newGameId();
    applyReplay(record, *replay);
    record.started = now;
    record.ended = now;
    keep(recordings, record.id, recording);
    games.create(record);
    players.setOwner(record.id, {account.id, kOfflineBoard, 0});
    OfflineRun run{record.id, verdictOf(record, recording, replay)};
    players.saveVerdict(record.id, run.verdict);
    return run;
}

}  // namespace server
