/*
 * Sends queued statements to PostgreSQL one at a time and hands each answer to its callback. run()
 * queues, sendNext() sends the front statement, flush() pushes its bytes out as the socket takes
 * them, awaitAnswer() gathers the result, and answered() closes the round and starts the next. The
 * front statement stays queued until it is answered, with busy_ set all that time. There is no
 * lock, so run() and the loop's handlers must not overlap on different threads.
 */
#include "server/storage/postgres_async.hpp"

#include <libpq-fe.h>
#include <unistd.h>

namespace server::pg {

namespace {

std::string message(pg_conn* conn) {
    std::string why = conn ? PQerrorMessage(conn) : "out of memory";
    while (!why.empty() && (why.back() == '\n' || why.back() == ' ')) why.pop_back();
    return "PostgreSQL: " + why;
}

}  // namespace

AsyncConnection::AsyncConnection(boost::asio::any_io_executor loop, std::string conninfo)
    : loop_(std::move(loop)), conninfo_(std::move(conninfo)) {
    if (!connect()) throw StorageError(message(conn_));
}

AsyncConnection::~AsyncConnection() {
    socket_.reset();
    PQfinish(conn_);
}

bool AsyncConnection::connect() {
    // The old descriptor duplicates a socket that PQreset replaces; a wait on it would watch the
    // wrong connection.
    socket_.reset();
    if (conn_) {
        PQreset(conn_);
    } else {
        conn_ = PQconnectdb(conninfo_.c_str());
    }
    // Non-blocking mode lets PQflush report unsent bytes instead of waiting for the socket.
    if (!conn_ || PQstatus(conn_) != CONNECTION_OK || PQsetnonblocking(conn_, 1) != 0) return false;
    PQsetNoticeProcessor(conn_, [](void*, const char*) {}, nullptr);
    // Asio owns a duplicate, so that each side closes its own.
    const int fd = ::dup(PQsocket(conn_));
    if (fd < 0) return false;
    socket_.emplace(loop_, fd);
    return true;
}

void AsyncConnection::run(std::string sql, std::vector<Value> values, Done done) {
    waiting_.push_back({std::move(sql), std::move(values), std::move(done)});
    sendNext();
}

void AsyncConnection::sendNext() {
    if (busy_ || waiting_.empty()) return;
    busy_ = true;
    if (PQstatus(conn_) != CONNECTION_OK && !connect()) return answered(std::nullopt, message(conn_));
    // The arrays below only borrow from this statement, which stays in place while run() pushes
    // others behind it.
    const Statement& s = waiting_.front();
    std::vector<const char*> data;
    std::vector<int> lengths;
    std::vector<int> formats;
    for (const Value& v : s.values) {
        data.push_back(v.null ? nullptr : v.data.c_str());
        lengths.push_back(static_cast<int>(v.data.size()));
        formats.push_back(v.bytes ? 1 : 0);
    }
    // With no parameter types given, the server infers them from the SQL. The last 0 asks for
    // results in text form.
    if (!PQsendQueryParams(conn_, s.sql.c_str(), static_cast<int>(s.values.size()), nullptr, data.data(),
                           lengths.data(), formats.data(), 0))
        return answered(std::nullopt, message(conn_));
    flush();
}

void AsyncConnection::flush() {
    // PQflush returns 0 when everything is sent, 1 when bytes are left, and -1 on failure; on 1
    // the rest goes out once the socket is writable.
    const int left = PQflush(conn_);
    if (left < 0) return answered(std::nullopt, message(conn_));
    if (left == 0) return awaitAnswer();
    socket_->async_wait(boost::asio::posix::stream_descriptor::wait_write, [this](const boost::system::error_code& ec) {
        if (ec) return answered(std::nullopt, "PostgreSQL: " + ec.message());
        flush();
    });
}

void AsyncConnection::awaitAnswer() {
    socket_->async_wait(boost::asio::posix::stream_descriptor::wait_read, [this](const boost::system::error_code& ec) {
        if (ec) return answered(std::nullopt, "PostgreSQL: " + ec.message());
        if (!PQconsumeInput(conn_)) return answered(std::nullopt, message(conn_));
        // The answer may arrive in pieces, and PQgetResult would block on an incomplete one.
        if (PQisBusy(conn_)) return awaitAnswer();
        // One statement, one result; the null after it ends the answer.
        std::optional<Rows> rows;
        std::string error;
        // Reading up to the null is required: libpq refuses a new statement while results of the
        // last are pending.
        for (pg_result* r; (r = PQgetResult(conn_)) != nullptr;) {
            Rows got(r);
            const int status = got.status();
            if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
                error = "PostgreSQL: " + std::string(PQresultErrorMessage(r));
            else if (!rows)
                rows.emplace(std::move(got));
        }
        if (!error.empty()) rows.reset();
        answered(std::move(rows), error);
    });
}

void AsyncConnection::answered(std::optional<Rows> rows, const std::string& error) {
    Statement done = std::move(waiting_.front());
    waiting_.pop_front();
    // Cleared before sendNext(), which would otherwise return at once and leave the queue
    // standing.
    busy_ = false;
    // The next statement goes out before this one's answer is acted on, so
    // that an answer that asks for more queues behind it.
    sendNext();
    done.done(std::move(rows), error);
}

}  // namespace server::pg
