/*
 * Opens the set of stores a server runs on and fills one ServerStores with them and the two keys.
 * The local set uses one SQLite file, a folder and key files under data. The shared set uses
 * PostgreSQL for games, players and keys, and still needs data for its local recordings.
 */
#include "server/storage/server_stores.hpp"

#include "server/storage/key_file.hpp"
#include "server/storage/postgres_game_store.hpp"
#include "server/storage/postgres_player_store.hpp"
#include "server/storage/postgres_recording_store.hpp"
#include "server/storage/postgres_schema.hpp"
#include "server/storage/recording_folder.hpp"
#include "server/storage/sqlite_game_store.hpp"
#include "server/storage/sqlite_player_store.hpp"

namespace server {

ServerStores openLocalStores(const std::filesystem::path& data, KeySizes keys) {
    ServerStores stores;
    auto games = std::make_unique<SqliteGameStore>(data / "vimba.db");
    auto players = std::make_unique<SqlitePlayerStore>(data / "vimba.db");
    // The plain pointers are taken before the moves below, which leave games and players null.
    // They own nothing and hold only as long as the stores do.
    stores.sqliteGames = games.get();
    stores.sqlitePlayers = players.get();
    stores.games = std::move(games);
    stores.players = std::move(players);
    stores.recordings = std::make_unique<RecordingFolder>(data / "recordings");
    stores.loginKey = keyFromFile(data / "login.key", keys.login);
    stores.dailyKey = keyFromFile(data / "daily.key", keys.daily);
    return stores;
}

ServerStores openSharedStores(const SharedStoreSettings& settings, const std::filesystem::path& data,
                              KeySizes keys) {
    ServerStores stores;
    // Opened first because its migrations make the tables the player store, the recordings and the
    // keys rely on.
    stores.games = std::make_unique<PostgresGameStore>(settings.conninfo, settings.node);
    stores.recordings = std::make_unique<PostgresRecordingStore>(settings.conninfo, data / "recordings");
    stores.players = std::make_unique<PostgresPlayerStore>(settings.conninfo);
    // A connection only for reading the keys; it ends with this function.
    pg::Connection keysDb(settings.conninfo);
    stores.loginKey = pg::sharedKey(keysDb, "login", keys.login);
    stores.dailyKey = pg::sharedKey(keysDb, "daily", keys.daily);
    return stores;
}

}  // namespace server
