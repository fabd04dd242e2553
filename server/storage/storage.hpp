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

enum class GameState { live, resumable, finished };

std::string_view stateName(GameState state);
std::optional<GameState> stateFromName(std::string_view name);

struct GameRecord {
    std::string id;
    std::string tokenHash;  // the player's token, hashed; the token itself is never stored
    GameState state = GameState::live;
    std::string outcome;
    std::string name;
    std::string race;
    std::string profession;
    int level = 0;
    int turn = 0;
    int points = 0;
    std::size_t keys = 0;
    std::int64_t started = 0;  // seconds since the epoch
    std::int64_t ended = 0;    // 0 while not finished
    std::string language = "fi";  // the game's texts: "fi" or "en"
    friend bool operator==(const GameRecord&, const GameRecord&) = default;
};

class GameStore {
public:
    virtual ~GameStore() = default;
    virtual void create(const GameRecord& game) = 0;
    virtual void update(const GameRecord& game) = 0;
    virtual std::optional<GameRecord> find(const std::string& id) = 0;
    // Newest first, at most `limit`.
    virtual std::vector<GameRecord> list(GameState state, std::size_t limit) = 0;
    // Games the last run left live (it ended, or was killed) can be resumed;
    // returns their ids.
    virtual std::vector<std::string> liveToResumable() = 0;
};

class RecordingStore {
public:
    virtual ~RecordingStore() = default;
    // The local file a game process records into.
    virtual std::filesystem::path fileFor(const std::string& id) = 0;
    // The recording's text; nothing when there is none.
    virtual std::optional<std::string> read(const std::string& id) = 0;
};

}  // namespace server
