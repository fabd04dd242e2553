// The anonymous games a terminal client started: each game's token is all
// that lets its player continue it, so the client keeps them, one line
// "SERVER GAME TOKEN" each, in a file only its owner can read.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace client {

struct KeptGame {
    std::string server;  // HOST:PORT
    std::string game;
    std::string token;
    friend bool operator==(const KeptGame&, const KeptGame&) = default;
};

// $XDG_STATE_HOME/vimba-client/games, or ~/.local/state/vimba-client/games;
// throws std::runtime_error when neither is set.
std::filesystem::path keptGamesFile();

// The games kept for `server`, oldest first; a line that is no kept game
// (a game id of 16 hex digits, a token of 32) is left out. Nothing when
// there is no file.
std::vector<KeptGame> keptGames(const std::filesystem::path& file, const std::string& server);
// Adds a game (once); the folder and the file are made private. Throws
// std::runtime_error when the file cannot be written.
void keepGame(const std::filesystem::path& file, const KeptGame& game);
// Drops a game, when it is there.
void forgetGame(const std::filesystem::path& file, const std::string& server, const std::string& game);

}  // namespace client
