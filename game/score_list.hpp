// The score list of the kept games: every figure comes from a replay of the
// recording, none from anything the recording says of itself. Best first:
// victories, then games that can go on (quit or unfinished), then deaths;
// within each, the higher level, then more points, then fewer turns, then
// the older game.
#pragma once

#include <string>
#include <vector>

#include "console/language.hpp"
#include "replay.hpp"

namespace game {

struct ScoreEntry {
    std::string file;  // its name gives the date ("2026-12-25-034512-07.rec")
    ReplayResult result;
};

// Sorts best first.
void rankScores(std::vector<ScoreEntry>& entries);

// The table: a heading, then a row a game (date, name, race, profession,
// outcome, level, points, turns), in the order given, at most 80 columns
// wide (long names cut); races and professions in `language`.
std::string scoreTable(const std::vector<ScoreEntry>& entries, con::Language language = con::Language::finnish);

}  // namespace game
