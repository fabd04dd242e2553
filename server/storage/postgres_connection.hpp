// One connection to PostgreSQL, used by one store. Every statement sends its
// outside values as parameters (PQexecParams): no value ever becomes SQL
// text. A lost connection is made again before the next statement, never
// while one is in doubt, so a write is never sent twice.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/storage/sqlite_game_store.hpp"

struct pg_conn;
struct pg_result;

namespace server::pg {

// A parameter: text, or bytes sent as they are (a BYTEA column).
struct Value {
    std::string data;
    bool bytes = false;
    bool null = false;
};

Value text(std::string_view value);
Value integer(std::int64_t value);
Value bytes(std::string_view value);

class Rows {
public:
    explicit Rows(pg_result* result);
    ~Rows();
    Rows(Rows&& other) noexcept;
    Rows(const Rows&) = delete;
    Rows& operator=(const Rows&) = delete;
    Rows& operator=(Rows&&) = delete;

    int status() const;  // libpq's ExecStatusType
    int size() const;
    // A column's text, or its bytes in a binary result.
    std::string text(int row, int column) const;
    std::int64_t integer(int row, int column) const;
    bool flag(int row, int column) const { return integer(row, column) != 0; }
    // The rows a write changed.
    std::int64_t changed() const;

private:
    pg_result* result_;
};

class Connection {
public:
    // Connects with a libpq connection string (its password, if any, from
    // the string, a password file or the environment: never from here).
    // Throws StorageError.
    explicit Connection(std::string conninfo);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Throws StorageError; a result in binary form when `binary`.
    Rows run(const char* sql, const std::vector<Value>& values = {}, bool binary = false);
    // Statements of the server's own, with no values: the schema's.
    void script(const char* sql);
    // Runs `work` in one transaction on this connection (its statements
    // through run()); commits when it returns, rolls back when it throws.
    template <class Work>
    auto transaction(Work work) {
        const std::lock_guard held(lock_);
        run("BEGIN");
        inTransaction_ = true;
        try {
            auto result = work();
            inTransaction_ = false;
            run("COMMIT");
            return result;
        } catch (...) {
            inTransaction_ = false;
            rollback();
            throw;
        }
    }

private:
    void ensureConnected();
    void rollback();

    std::string conninfo_;
    pg_conn* conn_ = nullptr;
    bool inTransaction_ = false;
    // The loop and the worker pool may share a store; a transaction's
    // statements take it again.
    std::recursive_mutex lock_;
};

// The connection string from the file's first line; the file must be the
// server's own (no other user may read it), as it may hold a password.
// Throws StorageError.
std::string conninfoFromFile(const std::string& file);

}  // namespace server::pg
