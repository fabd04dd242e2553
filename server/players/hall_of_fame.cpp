/*
 * Decides whether a finished game's recording bears out its record, and saves that verdict.
 * verdictOf judges without touching a store, judgeGame picks out the games that get a verdict and
 * saves it, and the verify functions fetch the record, recording and replay. The variant with
 * workers reads the records first, hands only the replaying to the worker step, and saves the
 * verdicts in the callback, so the player and game stores stay out of the worker step.
 */
#include "server/players/hall_of_fame.hpp"

#include "game/creation.hpp"
#include "server/play/game_figures.hpp"
#include "server/storage/storage_error.hpp"

namespace server {

namespace {

Verdict flagged(Verdict v, std::string reason) {
    v.flagged = true;
    v.reason = std::move(reason);
    return v;
}

}  // namespace

// The first check that fails gives the reason. Except when there is no replay, a flagged verdict
// still carries the replay's figures.
Verdict verdictOf(const GameRecord& recorded, std::string_view recording,
                  const std::optional<game::ReplayResult>& replay) {
    if (!replay) return flagged({}, "not a readable recording");
    Verdict v;
    v.figures = figuresOf(*replay);
    // Has to come before the name is cleared, since the name decides it.
    v.testCharacter = v.figures.name == game::kTestCharacterName;
    v.figures.name.clear();
    const std::string& outcome = v.figures.outcome;
    if (replay->ending == game::Ending::running) return flagged(v, "the replay runs out of keys before the game ends");
    // A game that ended wrote its last key whole.
    if (!recording.ends_with('\n')) return flagged(v, "the recording's last line is cut off");
    if (!replay->endsThere) return flagged(v, "the game ends at key " + std::to_string(replay->keys) + ", before the recording does");
    if (outcome != recorded.figures.outcome)
        return flagged(v, "the replay ends in " + outcome + ", the game was recorded as " + recorded.figures.outcome);
    // The same outcome is not enough: a replay ending at key 1200 is flagged when the record says
    // 1250.
    if (replay->keys != recorded.figures.keys)
        return flagged(v, "the replay has " + std::to_string(replay->keys) + " keys, the game was recorded with " +
                              std::to_string(recorded.figures.keys));
    return v;
}

Verdict verifyRecording(const GameRecord& recorded, std::string_view recording) {
    return verdictOf(recorded, recording, replayRecording(recording));
}

void judgeGame(PlayerStore& players, const GameRecord& record, const std::optional<std::string>& recording,
               const std::optional<game::ReplayResult>& replay) {
    // A run its player ended is over but never ranked: it has no verdict.
    if (record.status != GameStatus::finished || record.figures.outcome == kEndedByChoice || !players.owner(record.id))
        return;
    // A missing recording gets a flagged verdict rather than none, so the game still counts as
    // checked.
    players.saveVerdict(record.id, recording ? verdictOf(record, *recording, replay) : flagged({}, "no recording"));
}

std::size_t verifyFinishedGames(PlayerStore& players, GameStore& games, RecordingStore& recordings,
                                std::size_t limit) {
    const std::vector<std::string> ids = players.unverified(limit);
    for (const std::string& id : ids) verifyGame(players, games, recordings, id);
    return ids.size();
}

void verifyGame(PlayerStore& players, GameStore& games, RecordingStore& recordings, const std::string& id) {
    const std::optional<GameRecord> record = games.find(id);
    // judgeGame makes these tests again; made here, they spare the replay of a game that would get
    // no verdict.
    if (!record || record->status != GameStatus::finished || !players.owner(id)) return;
    const StoredReplay stored = replayStored(recordings, id);
    judgeGame(players, *record, stored.text, stored.replay);
}

void verifyFinishedGames(PlayerStore& players, GameStore& games, RecordingStore& recordings, std::size_t limit,
                         const Workers& workers, std::function<void()> done) {
    std::vector<GameRecord> records;
    for (const std::string& id : players.unverified(limit))
        if (std::optional<GameRecord> record = games.find(id)) records.push_back(std::move(*record));
    // With nothing to check, done runs inside this call and no worker is used.
    if (records.empty()) return done();
    std::vector<std::string> ids;
    for (const GameRecord& r : records) ids.push_back(r.id);
    // The stores are captured by reference and must outlive the job; the records and ids are
    // copied into it.
    offLoop(
        workers,
        [&recordings, ids] {
            // Keeps the order and length of ids, and so of records: the callback pairs records[i]
            // with replays[i].
            std::vector<StoredReplay> replays;
            for (const std::string& id : ids) replays.push_back(replayStored(recordings, id));
            return replays;
        },
        [&players, records, done = std::move(done)](std::vector<StoredReplay> replays) {
            // A storage fault skips the remaining games of the batch, but done is still called.
            try {
                for (std::size_t i = 0; i < records.size(); ++i)
                    judgeGame(players, records[i], replays[i].text, replays[i].replay);
            } catch (const StorageError&) {
                // Left without a verdict, to be checked again; the request
                // goes on and meets the store's fault itself.
            }
            done();
        });
}

}  // namespace server
