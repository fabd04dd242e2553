// Group commit against the disk itself: a file system layer under SQLite
// counts every sync by the thread that makes it, so that the test sees
// where the waits for the disk happen, not where the code says they do.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/thread_pool.hpp>

#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "server/storage/group_commit.hpp"
#include "server/storage/sqlite_game_store.hpp"
#include "server/storage/sqlite_player_store.hpp"

namespace {

namespace fs = std::filesystem;

// The syncs made, by thread, through the layer while it is SQLite's default.
struct SyncCount {
    std::mutex mutex;
    std::map<std::thread::id, int> byThread;
    int of(std::thread::id thread) {
        const std::lock_guard lock(mutex);
        return byThread[thread];
    }
    int elsewhere(std::thread::id thread) {
        const std::lock_guard lock(mutex);
        int n = 0;
        for (const auto& [t, count] : byThread)
            if (t != thread) n += count;
        return n;
    }
};

// A file of the layer: our methods, then the real file.
struct CountedFile {
    sqlite3_file file;
    SyncCount* count;
    sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};

CountedFile* counted(sqlite3_file* f) { return reinterpret_cast<CountedFile*>(f); }
sqlite3_file* real(sqlite3_file* f) { return counted(f)->real(); }

int sync(sqlite3_file* f, int flags) {
    {
        const std::lock_guard lock(counted(f)->count->mutex);
        ++counted(f)->count->byThread[std::this_thread::get_id()];
    }
    return real(f)->pMethods->xSync(real(f), flags);
}

// Everything else goes to the real file as it is.
const sqlite3_io_methods kCountedMethods = {
    3,
    [](sqlite3_file* f) { return real(f)->pMethods->xClose(real(f)); },
    [](sqlite3_file* f, void* b, int n, sqlite3_int64 o) { return real(f)->pMethods->xRead(real(f), b, n, o); },
    [](sqlite3_file* f, const void* b, int n, sqlite3_int64 o) { return real(f)->pMethods->xWrite(real(f), b, n, o); },
    [](sqlite3_file* f, sqlite3_int64 size) { return real(f)->pMethods->xTruncate(real(f), size); },
    sync,
    [](sqlite3_file* f, sqlite3_int64* size) { return real(f)->pMethods->xFileSize(real(f), size); },
    [](sqlite3_file* f, int lock) { return real(f)->pMethods->xLock(real(f), lock); },
    [](sqlite3_file* f, int lock) { return real(f)->pMethods->xUnlock(real(f), lock); },
    [](sqlite3_file* f, int* out) { return real(f)->pMethods->xCheckReservedLock(real(f), out); },
    [](sqlite3_file* f, int op, void* arg) { return real(f)->pMethods->xFileControl(real(f), op, arg); },
    [](sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); },
    [](sqlite3_file* f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); },
    [](sqlite3_file* f, int region, int size, int extend, void volatile** out) {
        return real(f)->pMethods->xShmMap(real(f), region, size, extend, out);
    },
    [](sqlite3_file* f, int offset, int n, int flags) { return real(f)->pMethods->xShmLock(real(f), offset, n, flags); },
    [](sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); },
    [](sqlite3_file* f, int remove) { return real(f)->pMethods->xShmUnmap(real(f), remove); },
    [](sqlite3_file* f, sqlite3_int64 o, int n, void** out) { return real(f)->pMethods->xFetch(real(f), o, n, out); },
    [](sqlite3_file* f, sqlite3_int64 o, void* p) { return real(f)->pMethods->xUnfetch(real(f), o, p); },
};

// The default file system with every file counted, SQLite's default while it lives.
class CountingLayer {
public:
    CountingLayer() : base_(sqlite3_vfs_find(nullptr)), vfs_(*base_) {
        vfs_.zName = "counting";
        vfs_.szOsFile = static_cast<int>(sizeof(CountedFile)) + base_->szOsFile;
        vfs_.pAppData = this;
        vfs_.xOpen = [](sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* f, int flags, int* out) {
            auto* self = static_cast<CountingLayer*>(vfs->pAppData);
            CountedFile* file = counted(f);
            const int rc = self->base_->xOpen(self->base_, name, file->real(), flags, out);
            file->count = &self->count;
            // A file that did not open is not ours to close.
            file->file.pMethods = rc == SQLITE_OK ? &kCountedMethods : nullptr;
            return rc;
        };
        // The base's own calls find what they keep where they left it.
        vfs_.xDelete = [](sqlite3_vfs* vfs, const char* name, int dirSync) {
            const auto* self = static_cast<CountingLayer*>(vfs->pAppData);
            return self->base_->xDelete(self->base_, name, dirSync);
        };
        vfs_.xAccess = [](sqlite3_vfs* vfs, const char* name, int flags, int* out) {
            const auto* self = static_cast<CountingLayer*>(vfs->pAppData);
            return self->base_->xAccess(self->base_, name, flags, out);
        };
        vfs_.xFullPathname = [](sqlite3_vfs* vfs, const char* name, int n, char* out) {
            const auto* self = static_cast<CountingLayer*>(vfs->pAppData);
            return self->base_->xFullPathname(self->base_, name, n, out);
        };
        sqlite3_vfs_register(&vfs_, 1);
    }
    ~CountingLayer() {
        sqlite3_vfs_unregister(&vfs_);
        sqlite3_vfs_register(base_, 1);
    }
    CountingLayer(const CountingLayer&) = delete;
    CountingLayer& operator=(const CountingLayer&) = delete;

    SyncCount count;

private:
    sqlite3_vfs* base_;
    sqlite3_vfs vfs_;
};

struct Folder {
    fs::path path;
    Folder() {
        std::string pattern = (fs::temp_directory_path() / "vimba-commits-XXXXXX").string();
        path = mkdtemp(pattern.data());
    }
    ~Folder() { fs::remove_all(path); }
};

server::GameRecord game(int n) {
    server::GameRecord record;
    record.id = "game" + std::to_string(n);
    record.tokenHash = "hash";
    record.started = 1000 + n;
    return record;
}

// Games started and ended, an account made: the loop's kinds of commit.
void commitGames(server::SqliteGameStore& games, server::SqlitePlayerStore& players, int from, int count) {
    for (int n = from; n < from + count; ++n) {
        server::GameRecord record = game(n);
        games.create(record);
        record.status = server::GameStatus::resumable;
        games.update(record);
    }
    players.createAccount("Leo" + std::to_string(from), "leo" + std::to_string(from), "hash", 1000);
}

TEST(GroupCommit, TheLoopNeverWaitsForTheDiskAndABurstSharesItsSyncs) {
    CountingLayer layer;
    const Folder folder;
    const fs::path file = folder.path / "vimba.db";
    // 601 commits: the log grows past the point where it is copied into
    // the database.
    constexpr int kGames = 300;
    server::SqliteGameStore games(file);
    server::SqlitePlayerStore players(file);
    boost::asio::io_context loop;
    boost::asio::thread_pool pool(2);
    const auto self = std::this_thread::get_id();
    {
        server::GroupCommit commits(file, pool.get_executor(), loop.get_executor());
        games.syncCommitsWith(commits);
        players.syncCommitsWith(commits);
        const int onLoop = layer.count.of(self), onPool = layer.count.elsewhere(self);
        boost::asio::post(loop, [&] { commitGames(games, players, 0, kGames); });
        // Run until the last sync is back.
        loop.run();
        EXPECT_EQ(layer.count.of(self), onLoop) << "syncs on the loop";
        EXPECT_GT(layer.count.elsewhere(self), onPool);
        // The commits made while a sync runs wait for the next one: not
        // one sync each.
        EXPECT_GE(commits.counts().syncs, 1u);
        EXPECT_LT(commits.counts().syncs, 10u);
        EXPECT_GE(commits.counts().checkpoints, 1u);
    }
    pool.join();
    // Copied, the database file holds every commit without its log.
    fs::copy_file(file, folder.path / "copy.db");
    {
        server::SqliteGameStore copy(folder.path / "copy.db");
        for (int n = 0; n < kGames; ++n) {
            const auto found = copy.find(game(n).id);
            ASSERT_TRUE(found) << n;
            EXPECT_EQ(found->status, server::GameStatus::resumable) << n;
        }
        EXPECT_TRUE(server::SqlitePlayerStore(folder.path / "copy.db").accountByKey("leo0"));
    }
    // Without the group the connections sync their own commits again,
    // where they commit.
    const int before = layer.count.of(self);
    commitGames(games, players, kGames, 1);
    EXPECT_GT(layer.count.of(self), before);
}

}  // namespace
