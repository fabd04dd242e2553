// A connection to PostgreSQL whose statements never hold the event loop:
// libpq's asynchronous calls, its socket waited on by Asio. Statements run
// one after another in the order they were asked for, each with its values
// as parameters; each one's answer comes back on the loop. A lost
// connection is made again before the next statement (the one that met the
// loss fails: it is never sent twice).
#pragma once

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/posix/stream_descriptor.hpp>

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "server/storage/postgres_connection.hpp"

namespace server::pg {

class AsyncConnection {
public:
    // The rows, or nothing when the statement failed (`error` says why).
    using Done = std::function<void(std::optional<Rows> rows, const std::string& error)>;

    // Connects at once (before the loop runs). Throws StorageError.
    AsyncConnection(boost::asio::any_io_executor loop, std::string conninfo);
    ~AsyncConnection();
    AsyncConnection(const AsyncConnection&) = delete;
    AsyncConnection& operator=(const AsyncConnection&) = delete;

    void run(std::string sql, std::vector<Value> values, Done done);

private:
    struct Statement {
        std::string sql;
        std::vector<Value> values;
        Done done;
    };
    bool connect();
    void sendNext();
    void flush();
    void awaitAnswer();
    void answered(std::optional<Rows> rows, const std::string& error);

    boost::asio::any_io_executor loop_;
    std::string conninfo_;
    pg_conn* conn_ = nullptr;
    std::optional<boost::asio::posix::stream_descriptor> socket_;  // a duplicate of libpq's
    std::deque<Statement> waiting_;
    bool busy_ = false;
};

}  // namespace server::pg
