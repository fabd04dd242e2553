// One game process: the real vimba on a pseudo-terminal of its own, started
// directly (never through a shell) with a clean environment and the
// resource limits of a game, under an unprivileged user when the server
// runs as root. Its tones come out on a socket beside the terminal.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "server/limits.hpp"

namespace server {

inline constexpr int kGameRows = 25;
inline constexpr int kGameColumns = 80;
// What the game's terminal is said to be: colours by SGR, no exact colours
// (so that the page's theme gives the PC palette).
inline constexpr const char* kGameTerm = "xterm-256color";
// The game's recording, opened by the server and handed over under this
// number: the games' user can reach no recording by its name.
inline constexpr int kRecordingDescriptor = 4;

struct RunAs {
    uid_t uid;
    gid_t gid;
};

struct GameLaunch {
    std::filesystem::path program;  // the vimba to run
    std::vector<std::string> arguments;
    // The game's working directory, entered before the user is changed, so
    // that the game's user needs no way through the folders above it.
    std::filesystem::path directory;
    Limits limits;
    std::optional<RunAs> runAs;
    // Handed to the game as kRecordingDescriptor; the caller keeps its own
    // and closes it. None: the game gets nothing there.
    int recording = -1;
};

struct GameProcess {
    pid_t pid = -1;
    int terminal = -1;  // the pseudo-terminal's master side, non-blocking
    int tones = -1;     // the server's end of the tone socket, non-blocking
};

// The environment a game gets, and nothing else: it prints no line of its
// own after the game (the page and the client say how the run ended).
std::vector<std::string> gameEnvironment();

// Throws std::system_error when the terminal or the process cannot be made.
GameProcess startGame(const GameLaunch& launch);

// The unprivileged user games run as when the server is root ("nobody").
std::optional<RunAs> unprivilegedUser();

}  // namespace server
