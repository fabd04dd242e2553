/*
 * Runs statements on one blocking libpq connection and wraps their results in Rows, which owns the
 * result and frees it. Connection takes its recursive lock in run() and script(), and
 * ensureConnected() opens or resets the connection before anything is sent. Failures surface as
 * StorageError, so a caller of run() gets only results whose status was good. Inside a transaction
 * a lost connection is not replaced but thrown.
 */
#include "server/storage/postgres_connection.hpp"

#include <libpq-fe.h>
#include <sys/stat.h>

#include <charconv>
#include <fstream>

namespace server::pg {

namespace {

std::string message(pg_conn* conn) {
    std::string why = conn ? PQerrorMessage(conn) : "out of memory";
    while (!why.empty() && (why.back() == '\n' || why.back() == ' ')) why.pop_back();
    return "PostgreSQL: " + why;
}

}  // namespace

Value text(std::string_view value) { return {std::string(value), false, false}; }
// Numbers travel as decimal text, such as 42 as "42", which leaves the server to pick the integer
// width.
Value integer(std::int64_t value) { return {std::to_string(value), false, false}; }
Value bytes(std::string_view value) { return {std::string(value), true, false}; }

Rows::Rows(pg_result* result) : result_(result) {}
Rows::~Rows() { PQclear(result_); }
// The source is left null, so its destructor clears nothing and the result is freed once.
Rows::Rows(Rows&& other) noexcept : result_(other.result_) { other.result_ = nullptr; }

// libpq gives a null result when it could not make one, for example out of memory; that counts as
// a fatal error.
int Rows::status() const { return result_ ? PQresultStatus(result_) : PGRES_FATAL_ERROR; }

int Rows::size() const { return PQntuples(result_); }

std::string Rows::text(int row, int column) const {
    // The explicit length keeps zero bytes inside a binary column, where a plain C string would
    // stop.
    return {PQgetvalue(result_, row, column), static_cast<std::size_t>(PQgetlength(result_, row, column))};
}

// Expects a result in text form and a row and column that exist. "t" gives 1, "f" gives 0 and
// "-17" gives -17. An SQL NULL reads as empty text, so nothing is parsed and 0 comes back.
std::int64_t Rows::integer(int row, int column) const {
    const char* value = PQgetvalue(result_, row, column);
    const char* end = value + PQgetlength(result_, row, column);
    std::int64_t n = 0;
    if (*value == 't') return 1;  // a boolean in text form
    if (*value == 'f') return 0;
    std::from_chars(value, end, n);
    return n;
}

// PQcmdTuples gives the count as text, "3" after an update of three rows, and empty text for a
// command without a count, which yields 0.
std::int64_t Rows::changed() const {
    const char* n = PQcmdTuples(result_);
    std::int64_t count = 0;
    std::from_chars(n, n + std::char_traits<char>::length(n), count);
    return count;
}

Connection::Connection(std::string conninfo) : conninfo_(std::move(conninfo)) {
    const std::lock_guard held(lock_);
    ensureConnected();
}

Connection::~Connection() { PQfinish(conn_); }

void Connection::ensureConnected() {
    if (conn_ && PQstatus(conn_) == CONNECTION_OK) return;
    // A fresh connection would run the rest of the work without the statements already lost, so
    // the error goes to transaction(), which ends the attempt.
    if (inTransaction_) throw StorageError(message(conn_));
    if (conn_) {
        PQreset(conn_);
    } else {
        conn_ = PQconnectdb(conninfo_.c_str());
    }
    if (!conn_ || PQstatus(conn_) != CONNECTION_OK) throw StorageError(message(conn_));
    // The server's notices (a table that exists already) are no one's news.
    PQsetNoticeProcessor(conn_, [](void*, const char*) {}, nullptr);
}

Rows Connection::run(const char* sql, const std::vector<Value>& values, bool binary) {
    const std::lock_guard held(lock_);
    ensureConnected();
    std::vector<const char*> data;
    std::vector<int> lengths;
    std::vector<int> formats;
    for (const Value& v : values) {
        // A null pointer means SQL NULL, and its length is then ignored. Format 1 marks raw bytes,
        // 0 text.
        data.push_back(v.null ? nullptr : v.data.c_str());
        lengths.push_back(static_cast<int>(v.data.size()));
        formats.push_back(v.bytes ? 1 : 0);
    }
    Rows rows(PQexecParams(conn_, sql, static_cast<int>(values.size()), nullptr, data.data(), lengths.data(),
                           formats.data(), binary ? 1 : 0));
    const int status = rows.status();
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) throw StorageError(message(conn_));
    return rows;
}

void Connection::script(const char* sql) {
    const std::lock_guard held(lock_);
    ensureConnected();
    // PQexec takes several statements in one string, stops at the first that fails and returns the
    // last result, so one status covers the whole script.
    const Rows rows(PQexec(conn_, sql));
    if (rows.status() != PGRES_COMMAND_OK && rows.status() != PGRES_TUPLES_OK) throw StorageError(message(conn_));
}

void Connection::rollback() {
    // After a lost connection there is nothing to roll back: the server
    // did so itself.
    if (PQstatus(conn_) != CONNECTION_OK) return;
    PQclear(PQexec(conn_, "ROLLBACK"));
}

std::string conninfoFromFile(const std::string& file) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) throw StorageError(file + ": cannot be read");
    // Any group or other permission bit refuses the file: 0640 leaves 0040 and throws, 0600 leaves
    // 0 and passes.
    if ((st.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        throw StorageError(file + ": others may read it; it may hold a password (chmod 600)");
    std::ifstream in(file);
    std::string line;
    if (!std::getline(in, line) || line.empty()) throw StorageError(file + ": holds no connection string");
    return line;
}

}  // namespace server::pg
