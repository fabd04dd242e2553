#include "server/storage/group_commit.hpp"

#include <sqlite3.h>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/post.hpp>

#include <string>
#include <utility>

#include "server/storage/sqlite_game_store.hpp"

namespace server {

namespace {

// SQLite's own threshold, in pages of the log, for a connection's checkpoints.
constexpr int kOwnCheckpointPages = 1000;

}  // namespace

// The pool's connection, owned with the job that uses it: a checkpoint
// still running when the group is gone ends on a connection still open.
struct GroupCommit::Log {
    sqlite3* db = nullptr;
    std::atomic<std::size_t> syncs{0};
    Log() = default;
    Log(const Log&) = delete;
    Log& operator=(const Log&) = delete;
    ~Log() { sqlite3_close(db); }
};

GroupCommit::GroupCommit(const std::filesystem::path& file, boost::asio::any_io_executor pool,
                         boost::asio::any_io_executor loop)
    : log_(std::make_shared<Log>()), pool_(std::move(pool)), loop_(std::move(loop)) {
    if (sqlite3_open_v2(file.c_str(), &log_->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK)
        throw StorageError(file.string() + ": " + (log_->db ? sqlite3_errmsg(log_->db) : "out of memory"));
    sqlite3_busy_timeout(log_->db, 5000);
    // A connection that has not read the file yet knows of no log to
    // checkpoint.
    if (sqlite3_exec(log_->db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr) != SQLITE_OK)
        throw StorageError(file.string() + ": " + sqlite3_errmsg(log_->db));
}

GroupCommit::~GroupCommit() {
    for (sqlite3* db : attached_) {
        sqlite3_wal_autocheckpoint(db, kOwnCheckpointPages);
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

std::size_t GroupCommit::syncs() const { return log_->syncs.load(); }

int GroupCommit::committed(void* self, sqlite3*, const char*, int) {
    static_cast<GroupCommit*>(self)->sync();
    return SQLITE_OK;
}

void GroupCommit::sync() {
    if (syncing_) {
        again_ = true;
        return;
    }
    syncing_ = true;
    // The loop counts as busy until the checkpoint is back, so that a loop
    // run until its work is done has its commits synced.
    boost::asio::post(pool_, [this, log = log_, busy = boost::asio::make_work_guard(loop_)]() mutable {
        int frames = 0, copied = 0;
        // Passive: it never holds up a commit on the loop. It syncs the log
        // before it copies from it, then the database once all is copied.
        const int rc = sqlite3_wal_checkpoint_v2(log->db, nullptr, SQLITE_CHECKPOINT_PASSIVE, &frames, &copied);
        ++log->syncs;
        // A read on the loop may hold back the last frames; it has ended by
        // the time the loop hears of it. A failure waits for the next
        // commit, which meets the same fault and reports it.
        const bool left = rc == SQLITE_OK && copied < frames;
        const auto loop = busy.get_executor();
        boost::asio::post(loop, [this, left, busy = std::move(busy)] {
            syncing_ = false;
            if (std::exchange(again_, false) || left) sync();
        });
    });
}

}  // namespace server
