/*
 * Turns a recording's text, or a player's state, into the figures a game record shows. Text is
 * replayed in memory, the replay's player and ending become GameFigures, and applyReplay puts
 * these into a record and decides whether the run is over. Nothing here writes to a store: the
 * caller must save the changed record.
 */
#include "server/play/game_figures.hpp"

#include <cmath>
#include <sstream>

#include "console/cp437.hpp"
#include "console/recording.hpp"
#include "game/vocabulary.hpp"

namespace server {

namespace {

// The cast matters where char is signed: byte 0x84 would otherwise be -124 instead of 132.
std::string utf8Text(std::string_view codePageText) {
    std::string out;
    for (const char c : codePageText) out += con::cp437Glyph(static_cast<std::uint8_t>(c));
    return out;
}

// Rounds to nearest, halves away from zero: 2.5 gives 3 and -2.5 gives -3.
int whole(float value) { return static_cast<int>(std::lround(value)); }

}  // namespace

// Only a malformed recording and a failed program become an empty result; other exceptions pass
// through to the caller.
std::optional<game::ReplayResult> replayRecording(std::string_view text) {
    try {
        std::istringstream in{std::string(text)};
        return game::replayInMemory(con::recording::readRecording(in, con::recording::CutLine::drop));
    } catch (const con::recording::FormatError&) {
        return std::nullopt;
    } catch (const con::ProgramFailed&) {
        return std::nullopt;
    }
}

// Text without a replay means that a recording exists but could not be replayed; with no text
// there is no replay either.
StoredReplay replayStored(RecordingStore& recordings, const std::string& id) {
    StoredReplay stored{recordings.read(id), std::nullopt};
    if (stored.text) stored.replay = replayRecording(*stored.text);
    return stored;
}

GameFigures figuresOf(const game::Player& p, game::Ending ending, std::size_t keys) {
    GameFigures figures;
    // A run still going leaves the outcome empty.
    if (ending != game::Ending::running) figures.outcome = std::string(game::endingName(ending));
    figures.name = utf8Text(p.name);
    figures.race = utf8Text(game::raceText(p.race));
    figures.profession = utf8Text(game::professionText(p.profession));
    figures.level = whole(p.level);
    figures.turn = whole(p.turn);
    figures.points = whole(p.points);
    figures.keys = keys;
    return figures;
}

GameFigures figuresOf(const game::ReplayResult& replay) { return figuresOf(replay.player, replay.ending, replay.keys); }

// Replaces all the record's figures. Unless the run ended in death or victory, the status stays as
// the caller had it and the outcome figuresOf set for a quit is cleared again.
void applyReplay(GameRecord& record, const game::ReplayResult& replay) {
    record.figures = figuresOf(replay);
    // Esc only pauses a run, as it does at home: the game goes on with
    // --resume, its last Esc dropped. Only death and victory end it.
    if (replay.ending == game::Ending::death || replay.ending == game::Ending::victory)
        record.status = GameStatus::finished;
    else
        record.figures.outcome.clear();
}

}  // namespace server
