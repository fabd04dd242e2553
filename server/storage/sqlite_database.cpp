#include "server/storage/sqlite_database.hpp"

#include <algorithm>
#include <string>

#include "server/storage/sqlite_schema.hpp"
#include "server/storage/sqlite_statement.hpp"
#include "server/storage/wal_check.hpp"

namespace server::sql {

namespace {

// A damaged file is refused, not read as if it were empty or shorter.
void refuseDamaged(sqlite3* db, const std::filesystem::path& file) {
    std::string first;
    try {
        Statement s(db, "PRAGMA quick_check(1)");
        first = s.step() ? s.text(0) : sqlite3_errmsg(db);
    } catch (const StorageError& e) {
        first = e.what();
    }
    if (first == "ok") return;
    std::replace(first.begin(), first.end(), '\n', ' ');
    throw DamagedDatabase(file.string() + ": the database is damaged (" + first +
                          "); vimba-server --rebuild puts it aside and makes a new one from the recordings");
}

}  // namespace

Database::Database(const std::filesystem::path& file) {
    // Before SQLite reads the log and drops what it cannot take.
    if (const auto damage = walDamage(file))
        throw DamagedDatabase(file.string() + "-wal: the database is damaged (its log: " + *damage +
                              "); vimba-server --rebuild puts it aside and makes a new one from the recordings");
    if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        const std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        throw StorageError(file.string() + ": " + why);
    }
    try {
        sqlite3_busy_timeout(db_, 5000);
        refuseDamaged(db_, file);
        execute("PRAGMA journal_mode=WAL");
        // Every transaction reaches the disk before the server goes on, or
        // (GroupCommit) the kernel's cache and the disk soon after: a
        // killed server loses no game it said it had.
        execute("PRAGMA synchronous=FULL");
        bringSchemaUpToDate(db_);
    } catch (...) {
        sqlite3_close(db_);
        throw;
    }
}

Database::~Database() { sqlite3_close(db_); }

void Database::execute(const char* text) { sql::execute(db_, text); }

}  // namespace server::sql
