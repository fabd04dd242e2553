// Recordings the database has no game for (a database lost, damaged or
// replaced): listed at start, and made games again by --rebuild, with the
// figures of their replay. Their tokens, owners and boards are not in the
// recordings: such a game can be watched and replayed, not continued by
// its player or ranked.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "server/storage/storage.hpp"

namespace server {

std::vector<std::string> orphanRecordings(GameStore& games, RecordingStore& recordings);
// A game for each orphan: finished when its replay ends, otherwise
// resumable. Returns how many were added.
std::size_t addOrphanGames(GameStore& games, RecordingStore& recordings);

}  // namespace server
