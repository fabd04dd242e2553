// What the lobby and the list of finished games say about a game, computed
// from its recording by playing it again in memory, so that nothing a page
// sends can change a game's figures.
#pragma once

#include <cstddef>
#include <istream>
#include <optional>
#include <string>

namespace server {

struct GameFigures {
    bool finished = false;     // the game ended: victory, a final death or Esc
    std::string outcome;       // "victory", "death", "quit"; empty while it goes on
    std::string name;          // as the player typed it, in UTF-8
    std::string race;
    std::string profession;
    int level = 0;
    int turn = 0;
    int points = 0;
    std::size_t keys = 0;
};

// Nothing when the text is no readable recording.
std::optional<GameFigures> figuresOfRecording(std::istream& recording);

}  // namespace server
