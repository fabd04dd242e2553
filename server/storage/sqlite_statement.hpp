// Prepared statements with their values bound as parameters: outside values
// never become SQL text. The one way the SQLite stores speak to the file.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <string>

#include "server/storage/storage_error.hpp"

namespace server::sql {

[[noreturn]] inline void fail(sqlite3* db) { throw StorageError(std::string("database: ") + sqlite3_errmsg(db)); }

// Runs SQL that has no values in it (the schema, pragmas, transactions).
inline void execute(sqlite3* db, const char* text) {
    char* message = nullptr;
    if (sqlite3_exec(db, text, nullptr, nullptr, &message) != SQLITE_OK) {
        const std::string why = message ? message : sqlite3_errmsg(db);
        sqlite3_free(message);
        throw StorageError("database: " + why);
    }
}

struct Finalize {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};

class Statement {
public:
    Statement(sqlite3* db, const std::string& text) : db_(db) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, text.c_str(), -1, &s, nullptr) != SQLITE_OK) fail(db_);
        s_.reset(s);
    }
    Statement& bind(int i, const std::string& text) {
        sqlite3_bind_text(s_.get(), i, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& bind(int i, std::int64_t value) {
        sqlite3_bind_int64(s_.get(), i, static_cast<sqlite3_int64>(value));
        return *this;
    }
    // True while there is a row.
    bool step() {
        const int rc = sqlite3_step(s_.get());
        if (rc == SQLITE_ROW) return true;
        if (rc != SQLITE_DONE) fail(db_);
        return false;
    }
    void run() {
        while (step()) {
        }
    }
    std::string text(int i) const {
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s_.get(), i));
        return t ? std::string(t, static_cast<std::size_t>(sqlite3_column_bytes(s_.get(), i))) : std::string();
    }
    std::int64_t integer(int i) const { return sqlite3_column_int64(s_.get(), i); }
    int changes() const { return sqlite3_changes(db_); }

private:
    sqlite3* db_;
    std::unique_ptr<sqlite3_stmt, Finalize> s_;
};

}  // namespace server::sql
