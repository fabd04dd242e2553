#include "server/storage/group_commit.hpp"

#include <sqlite3.h>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/post.hpp>

#include <atomic>
#include <string>
#include <utility>

#include "server/storage/storage_error.hpp"

namespace server {

namespace {

// SQLite's own threshold, in pages of the log, for a connection's
// checkpoints: the log grows and is reused as it would without the group.
constexpr int kCheckpointPages = 1000;

}  // namespace

// The pool's connection, owned with the job that uses it: a sync still
// running when the group is gone ends on a connection still open.
struct GroupCommit::Log {
    sqlite3* db = nullptr;
    std::atomic<std::size_t> syncs{0};
    std::atomic<std::size_t> checkpoints{0};
    Log() = default;
    Log(const Log&) = delete;
    Log& operator=(const Log&) = delete;
    ~Log() { sqlite3_close(db); }

    // The log's file as SQLite holds it open, synced through SQLite's own
    // file layer.
    bool syncLog() {
        sqlite3_file* file = nullptr;
        if (sqlite3_file_control(db, "main", SQLITE_FCNTL_JOURNAL_POINTER, &file) != SQLITE_OK || !file ||
            !file->pMethods)
            return false;
        ++syncs;
        return file->pMethods->xSync(file, SQLITE_SYNC_NORMAL) == SQLITE_OK;
    }

    // Passive: it never holds up a commit on the loop; what a reader still
    // needs is copied at a later one.
    void checkpoint() {
        ++checkpoints;
        sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    }
};

GroupCommit::GroupCommit(const std::filesystem::path& file, boost::asio::any_io_executor pool,
                         boost::asio::any_io_executor loop)
    : log_(std::make_shared<Log>()), pool_(std::move(pool)), loop_(std::move(loop)) {
    if (sqlite3_open_v2(file.c_str(), &log_->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK)
        throw StorageError(file.string() + ": " + (log_->db ? sqlite3_errmsg(log_->db) : "out of memory"));
    sqlite3_busy_timeout(log_->db, 5000);
    // Read once, the connection holds the log open from now on.
    if (sqlite3_exec(log_->db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr) != SQLITE_OK)
        throw StorageError(file.string() + ": " + sqlite3_errmsg(log_->db));
}

GroupCommit::~GroupCommit() {
    for (sqlite3* db : attached_) {
        sqlite3_wal_autocheckpoint(db, kCheckpointPages);
        sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    }
}

void GroupCommit::attach(sqlite3* db) {
    if (sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr) != SQLITE_OK)
        throw StorageError(std::string("database: ") + sqlite3_errmsg(db));
    // In place of the connection's own checkpoints, which would sync on
    // the loop.
    sqlite3_wal_hook(db, &GroupCommit::committed, this);
    attached_.push_back(db);
}

GroupCommit::Counts GroupCommit::counts() const { return {log_->syncs.load(), log_->checkpoints.load()}; }

int GroupCommit::committed(void* self, sqlite3*, const char*, int frames) {
    static_cast<GroupCommit*>(self)->sync(frames >= kCheckpointPages);
    return SQLITE_OK;
}

void GroupCommit::sync(bool checkpoint) {
    checkpointDue_ = checkpointDue_ || checkpoint;
    if (syncing_) {
        again_ = true;
        return;
    }
    syncing_ = true;
    // The loop counts as busy until the sync is back, so that a loop run
    // until its work is done has its commits synced.
    boost::asio::post(pool_, [this, log = log_, copy = std::exchange(checkpointDue_, false),
                              busy = boost::asio::make_work_guard(loop_)]() mutable {
        // A log that cannot be synced is not copied either; the next
        // commit meets the same fault, and reports it, or tries again.
        if (log->syncLog() && copy) log->checkpoint();
        const auto loop = busy.get_executor();
        boost::asio::post(loop, [this, busy = std::move(busy)] {
            syncing_ = false;
            if (std::exchange(again_, false)) sync(false);
        });
    });
}

}  // namespace server
