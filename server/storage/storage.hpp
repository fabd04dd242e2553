// Where the server keeps its games: the records in a game store, the
// recordings in a recording store. One machine uses SQLite and a folder;
// several would put a shared database and an object store behind the same
// two interfaces.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace server {

enum class GameStatus { live, resumable, finished };

std::string_view statusName(GameStatus status);
std::optional<GameStatus> statusFromName(std::string_view name);

// What the server's own replay of a game's recording says of it; nothing a
// page sends sets these.
struct GameFigures {
    std::string outcome;  // "victory", "death", "quit"; "none" for a game that never started; empty while it goes on
    std::string name;     // as the player typed it, in UTF-8
    std::string race;
    std::string profession;
    int level = 0;
    int turn = 0;
    int points = 0;
    std::size_t keys = 0;  // the keys the game took
    friend bool operator==(const GameFigures&, const GameFigures&) = default;
};

struct GameRecord {
    std::string id;
    std::string tokenHash;  // the player's token, hashed; the token itself is never stored
    GameStatus status = GameStatus::live;
    GameFigures figures;
    std::int64_t started = 0;  // seconds since the epoch
    std::int64_t ended = 0;    // 0 while not finished
    bool spectators = true;    // the player lets others watch this game (the box above it)
    std::string language = "fi";  // the game's texts: "fi" or "en"
    friend bool operator==(const GameRecord&, const GameRecord&) = default;
};

// The outcome of a run its player chose to end: finished, never ranked.
inline constexpr const char* kEndedByChoice = "ended";

class GameStore {
public:
    virtual ~GameStore() = default;
    virtual void create(const GameRecord& game) = 0;
    virtual void update(const GameRecord& game) = 0;
    virtual std::optional<GameRecord> find(const std::string& id) = 0;
    // Newest first, at most `limit`.
    virtual std::vector<GameRecord> list(GameStatus status, std::size_t limit) = 0;
    // Games the last run left live (it ended, or was killed) can be resumed;
    // returns their ids.
    virtual std::vector<std::string> liveToResumable() = 0;
};

class RecordingStore {
public:
    virtual ~RecordingStore() = default;
    // The local file a game process records into.
    virtual std::filesystem::path fileFor(const std::string& id) = 0;
    // The recording's text; nothing when there is none. Called from the
    // worker pool as well as the loop.
    virtual std::optional<std::string> read(const std::string& id) = 0;
    // The games that have a recording.
    virtual std::vector<std::string> ids() = 0;
    // The game's process has ended, or its recording was sent: `text` is
    // kept where every server reads it.
    virtual void keep(const std::string& id, const std::string& text) = 0;
    // The local file a resumed game's process goes on recording into, with
    // the recording in it.
    virtual std::filesystem::path fileToResume(const std::string& id) = 0;
};

}  // namespace server
