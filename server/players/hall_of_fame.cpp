#include "server/players/hall_of_fame.hpp"

#include <sstream>

#include "console/recording.hpp"
#include "server/play/game_figures.hpp"

namespace server {

namespace {

Verdict flagged(Verdict v, std::string reason) {
    v.flagged = true;
    v.reason = std::move(reason);
    return v;
}

}  // namespace

Verdict verifyRecording(const GameRecord& recorded, std::string_view recording) {
    std::size_t keys = 0;
    try {
        std::istringstream in{std::string(recording)};
        con::recording::Reader reader(in);
        while (reader.next()) ++keys;
    } catch (const con::recording::FormatError& e) {
        return flagged({}, "not a readable recording (line " + std::to_string(e.line) + ")");
    }
    std::istringstream in{std::string(recording)};
    const std::optional<GameFigures> figures = figuresOfRecording(in);
    if (!figures) return flagged({}, "the recording cannot be replayed");
    Verdict v;
    v.outcome = figures->outcome;
    v.race = figures->race;
    v.profession = figures->profession;
    v.level = figures->level;
    v.points = figures->points;
    v.turn = figures->turn;
    v.keys = figures->keys;
    if (!figures->finished) return flagged(v, "the replay runs out of keys before the game ends");
    if (figures->keys != keys)
        return flagged(v, "the game ends at key " + std::to_string(figures->keys) + " of " + std::to_string(keys));
    if (figures->outcome != recorded.outcome)
        return flagged(v, "the replay ends in " + figures->outcome + ", the game was recorded as " + recorded.outcome);
    if (figures->keys != recorded.keys)
        return flagged(v, "the replay has " + std::to_string(figures->keys) + " keys, the game was recorded with " +
                              std::to_string(recorded.keys));
    return v;
}

std::size_t verifyFinishedGames(PlayerStore& players, GameStore& games, RecordingStore& recordings,
                                std::size_t limit) {
    const std::vector<std::string> ids = players.unverified(limit);
    for (const std::string& id : ids) verifyGame(players, games, recordings, id);
    return ids.size();
}

void verifyGame(PlayerStore& players, GameStore& games, RecordingStore& recordings, const std::string& id) {
    const std::optional<GameRecord> record = games.find(id);
    if (!record || record->state != GameState::finished || !players.owner(id)) return;
    const std::optional<std::string> text = recordings.read(id);
    players.saveVerdict(id, text ? verifyRecording(*record, *text) : flagged({}, "no recording"));
}

}  // namespace server
