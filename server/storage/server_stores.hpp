// The stores a server runs on: on one machine SQLite and a folder in its
// data folder; in a cluster PostgreSQL, shared by every server, with only
// the recordings of the games running here on the local disk.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "server/storage/player_store.hpp"
#include "server/storage/storage.hpp"

namespace server {

class SqliteGameStore;
class SqlitePlayerStore;

struct ServerStores {
    std::unique_ptr<GameStore> games;
    std::unique_ptr<RecordingStore> recordings;
    std::unique_ptr<PlayerStore> players;
    // The same stores when they are SQLite's, whose commits main has synced
    // off the loop (GroupCommit); null where servers share the store.
    SqliteGameStore* sqliteGames = nullptr;
    SqlitePlayerStore* sqlitePlayers = nullptr;
    // The secrets every server of the same store must share.
    std::string loginKey;
    std::string dailyKey;
};

struct KeySizes {
    std::size_t login = 0;
    std::size_t daily = 0;
};

// Throws StorageError (DamagedDatabase for a damaged file).
ServerStores openLocalStores(const std::filesystem::path& data, KeySizes keys);

struct SharedStoreSettings {
    std::string conninfo;
    std::string node;  // this server's name among those sharing the store
};

// Throws StorageError.
ServerStores openSharedStores(const SharedStoreSettings& settings, const std::filesystem::path& data, KeySizes keys);

}  // namespace server
