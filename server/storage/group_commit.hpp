// Commits that never wait for the disk on the event loop. The loop's SQLite
// connections commit into the write-ahead log without a sync of their own
// (synchronous=NORMAL); each commit asks the worker pool, on a connection
// of its own, to sync the log, and once the log has grown as far as SQLite
// would let it, to copy it into the database (a checkpoint, which syncs
// the database too). The commits made while a sync runs share the next
// one: one sync for a burst of game starts and ends, and none on the loop.
// A killed server loses no commit (each is in the kernel's cache when it
// returns); a machine that loses power loses at most the commits since the
// last sync.
#pragma once

#include <boost/asio/any_io_executor.hpp>

#include <cstddef>
#include <filesystem>
#include <memory>
#include <vector>

struct sqlite3;

namespace server {

class GroupCommit {
public:
    // Opens the pool's connection to `file` (a database in WAL mode).
    // `loop` is where the attached connections commit. Throws StorageError.
    GroupCommit(const std::filesystem::path& file, boost::asio::any_io_executor pool,
                boost::asio::any_io_executor loop);
    // Gives the connections back their own syncs and checkpoints; they
    // outlive it.
    ~GroupCommit();
    GroupCommit(const GroupCommit&) = delete;
    GroupCommit& operator=(const GroupCommit&) = delete;

    // From now on `db`'s commits are synced here (on the loop).
    void attach(sqlite3* db);

    // The syncs of the log and the checkpoints done so far, counted on the pool.
    struct Counts {
        std::size_t syncs = 0;
        std::size_t checkpoints = 0;
    };
    Counts counts() const;

private:
    struct Log;
    static int committed(void* self, sqlite3* db, const char* name, int frames);
    void sync(bool checkpoint);

    std::shared_ptr<Log> log_;
    boost::asio::any_io_executor pool_;
    boost::asio::any_io_executor loop_;
    std::vector<sqlite3*> attached_;
    bool syncing_ = false;          // a sync is on the pool
    bool again_ = false;            // and commits came after it began
    bool checkpointDue_ = false;    // the log has grown far enough
};

}  // namespace server
