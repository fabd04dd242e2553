// What a live game says of its progress on its tone socket (the game's
// progress line, game/progress_line.hpp), for the lobby: kept as the game
// goes, so that the lobby never replays a live game. The hall of fame never
// takes these figures; it replays the recording itself.
#pragma once

#include <optional>
#include <string_view>

#include "server/storage/storage.hpp"

namespace server {

// Nothing when the line is no well-formed progress line.
std::optional<GameFigures> parseProgressLine(std::string_view line);

}  // namespace server
