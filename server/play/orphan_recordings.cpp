/*
 * Compares the ids of the recordings with the game store and creates a record for each one the
 * store lacks. The figures come from applyFigures, and the start time from the recording file's
 * modification time.
 */
#include "server/play/orphan_recordings.hpp"

#include <sys/stat.h>

#include "server/play/live_game.hpp"
#include "server/secrets.hpp"

namespace server {

std::vector<std::string> orphanRecordings(GameStore& games, RecordingStore& recordings) {
    std::vector<std::string> out;
    for (const std::string& id : recordings.ids())
        if (!games.find(id)) out.push_back(id);
    return out;
}

std::size_t addOrphanGames(GameStore& games, RecordingStore& recordings) {
    std::size_t added = 0;
    for (const std::string& id : orphanRecordings(games, recordings)) {
        GameRecord record;
        record.id = id;
        // A token nobody has: the game is no one's to continue.
        record.tokenHash = tokenHash(newToken());
        record.status = GameStatus::resumable;
        struct stat st {};
        record.started = ::stat(recordings.fileFor(id).c_str(), &st) == 0 ? static_cast<std::int64_t>(st.st_mtime) : 0;
        // A recording that cannot be read cannot be resumed either, so its game is stored as
        // finished.
        if (!applyFigures(recordings, record)) {
            record.status = GameStatus::finished;
            record.figures.outcome = "none";
        }
        // The file's time is the only one at hand, so it serves as both start and end.
        if (record.status == GameStatus::finished) record.ended = record.started;
        games.create(record);
        ++added;
    }
    return added;
}

}  // namespace server
