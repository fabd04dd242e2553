// What the lobby, the list of finished games and the hall of fame say about
// a game, from the game's own replay of its recording, so that nothing a page
// sends can change a game's figures.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "game/replay.hpp"
#include "server/storage/storage.hpp"

namespace server {

// The recording's text replayed in memory; a last line cut off (a game
// stopped while a key was written) is left out, as the game's own --resume
// does. Nothing when the text is no readable recording.
std::optional<game::ReplayResult> replayRecording(std::string_view recording);

// A stored game's recording, read and replayed; made on the worker pool
// (a recording store reads from any thread).
struct StoredReplay {
    std::optional<std::string> text;  // none: no recording
    std::optional<game::ReplayResult> replay;
};
StoredReplay replayStored(RecordingStore& recordings, const std::string& id);

// A replay's figures, texts in UTF-8 and numbers whole; a run that ended
// quit, died or won, whichever way the replay says.
GameFigures figuresOf(const game::ReplayResult& replay);
// The same of a player, a run's ending and the keys it took.
GameFigures figuresOf(const game::Player& player, game::Ending ending, std::size_t keys);

// The replay's figures into the record, which is finished when the run
// ended in death or victory; after Esc it is resumable, with no outcome.
void applyReplay(GameRecord& record, const game::ReplayResult& replay);

}  // namespace server
