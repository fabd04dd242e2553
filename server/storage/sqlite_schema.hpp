// The whole schema of the data folder's SQLite file, for the game store and
// the player store alike. The file carries its version (user_version); the
// migrations, in order, bring any older file up to date.
#pragma once

struct sqlite3;

namespace server::sql {

int latestSchemaVersion();
int schemaVersion(sqlite3* db);

// In one transaction: runs the migrations the file has not had. Throws
// StorageError for a file written by a newer server (a version beyond the
// last migration), leaving it as it was.
void bringSchemaUpToDate(sqlite3* db);

}  // namespace server::sql
