// One connection to the data folder's SQLite file, opened the one way every
// store needs it: a damaged file refused, WAL so that readers never wait for
// the writer, every commit on the disk before it returns, the schema brought
// up to date. Each store holds a connection of its own.
#pragma once

#include <filesystem>

struct sqlite3;

namespace server::sql {

class Database {
public:
    // Throws StorageError when the file cannot be opened or was written by
    // a newer server, DamagedDatabase when it fails PRAGMA quick_check.
    explicit Database(const std::filesystem::path& file);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    sqlite3* get() const { return db_; }
    // Runs SQL without values; throws StorageError.
    void execute(const char* sql);

private:
    sqlite3* db_ = nullptr;
};

}  // namespace server::sql
