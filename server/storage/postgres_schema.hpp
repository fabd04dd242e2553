// The tables of the shared store in PostgreSQL: games, players, recordings
// and the servers' shared keys. Every server that starts brings the schema
// up to date, one at a time (an advisory lock), so that nodes started
// together do not race.
#pragma once

#include "server/storage/postgres_connection.hpp"

namespace server::pg {

int latestSchemaVersion();
// Throws StorageError, also when the database was made by a newer server.
void migrate(Connection& db);

// The shared secret `name` of `bytes` bytes: made by the first server that
// asks, the same for every server after it. Throws StorageError.
std::string sharedKey(Connection& db, const std::string& name, std::size_t bytes);

}  // namespace server::pg
