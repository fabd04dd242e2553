// The SQLite stores (WAL, one schema for both, its version and migrations,
// values bound, not spliced) and the recording folder (only the server's own
// ids name files).
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "server/storage/recording_folder.hpp"
#include "server/storage/sqlite_game_store.hpp"
#include "server/storage/sqlite_player_store.hpp"
#include "server/storage/sqlite_schema.hpp"

namespace {

namespace fs = std::filesystem;
using server::GameRecord;
using server::GameStatus;
using server::SqliteGameStore;

// The path joins the process id and the test's name, so test programs running side by side don't
// share a folder. A test declares its Folder before its stores: locals are destroyed in reverse,
// so the database is closed before its directory is removed.
struct Folder {
    fs::path path = fs::temp_directory_path() / ("vimba-storage-" + std::to_string(::getpid()) + "-" +
                                                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Emptied first, because a run that was killed skips the destructor and a later process may
    // get the same id; an old vimba.db there would be opened as this test's own.
    Folder() { fs::remove_all(path), fs::create_directories(path); }
    ~Folder() { fs::remove_all(path); }
};

// Fields not set here keep GameRecord's defaults, and tests count on that, as for the language
// "fi". The name carries a quote and a whole statement, so a store that spliced it into its SQL
// would break or lose the table.
GameRecord game(const std::string& id, GameStatus status, std::int64_t started) {
    GameRecord g;
    g.id = id;
    g.tokenHash = "hash-" + id;
    g.status = status;
    g.figures.name = "Nimi'); DROP TABLE games; --";
    g.started = started;
    return g;
}

// The first column of every row, one line each, read without the stores.
std::string pragma(const fs::path& file, const char* what) {
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, what, -1, &s, nullptr);
    std::string out;
    while (sqlite3_step(s) == SQLITE_ROW) {
        if (!out.empty()) out += '\n';
        // SQLite gives a null pointer for a NULL column, and appending that to a string is
        // undefined. Such a row adds no text, just the line break put before it when something is
        // already there.
        if (const unsigned char* text = sqlite3_column_text(s, 0)) out += reinterpret_cast<const char*>(text);
    }
    sqlite3_finalize(s);
    sqlite3_close(db);
    return out;
}

// ASSERT_EQ needs a function that returns void, and on failure it leaves this function alone: the
// calling test runs on, with the failure recorded.
void runSql(const fs::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    // Copied before sqlite3_free, since the message belongs to SQLite and the assertion prints it
    // after the database is closed.
    const std::string why = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << why;
}

constexpr const char* kSchema = "SELECT type || ' ' || name || ': ' || sql FROM sqlite_master ORDER BY name";

TEST(GameStore, RecordsRoundTripAndListNewestFirst) {
    Folder folder;
    const fs::path file = folder.path / "vimba.db";
    {
        SqliteGameStore store(file);
        store.create(game("0000000000000001", GameStatus::finished, 100));
        store.create(game("0000000000000002", GameStatus::finished, 300));
        store.create(game("0000000000000003", GameStatus::live, 200));
        // The record is read, changed and written back whole, so fields the test doesn't touch,
        // such as the name, go through update too and are checked after the reopening.
        GameRecord done = *store.find("0000000000000001");
        done.figures.outcome = "victory";
        done.figures.level = 3;
        done.figures.points = 1234;
        done.figures.keys = 40;
        done.ended = 150;
        done.language = "en";
        store.update(done);
    }
    SqliteGameStore store(file);  // what was written outlives the store
    const auto found = store.find("0000000000000001");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->figures.outcome, "victory");
    EXPECT_EQ(found->figures.points, 1234);
    EXPECT_EQ(found->language, "en");
    // No language was given for this game, so "fi" is the default; it also shows that the update
    // to "en" touched the other row alone.
    EXPECT_EQ(store.find("0000000000000002")->language, "fi");
    EXPECT_EQ(found->figures.name, "Nimi'); DROP TABLE games; --");
    const auto finished = store.list(GameStatus::finished, 10);
    ASSERT_EQ(finished.size(), 2u);
    // Of the starts 100, 300 and 200, the last belongs to the live game and is left out, so the
    // game started at 300 comes before the one at 100.
    EXPECT_EQ(finished[0].id, "0000000000000002");
    EXPECT_EQ(store.list(GameStatus::finished, 1).size(), 1u);
    // Spliced into a WHERE clause this text would match any row; as a bound value it is compared
    // as an id and finds nothing.
    EXPECT_FALSE(store.find("' OR 1=1 --"));
    // Journal mode WAL is stored in the database file, so this separate connection sees what the
    // store set.
    EXPECT_EQ(pragma(file, "PRAGMA journal_mode"), "wal");
}

TEST(GameStore, LiveGamesOfALastRunBecomeResumable) {
    Folder folder;
    SqliteGameStore store(folder.path / "vimba.db");
    store.create(game("00000000000000aa", GameStatus::live, 1));
    store.create(game("00000000000000bb", GameStatus::finished, 2));
    // The returned ids are the games this call changed. A second call below finds no live game
    // left and returns an empty list, so calling it again does no harm.
    EXPECT_EQ(store.liveToResumable(), std::vector<std::string>{"00000000000000aa"});
    EXPECT_EQ(store.find("00000000000000aa")->status, GameStatus::resumable);
    EXPECT_EQ(store.find("00000000000000bb")->status, GameStatus::finished);
    EXPECT_TRUE(store.liveToResumable().empty());
}

TEST(GameStore, AnOlderSchemaIsMigratedAndANewerOneRefused) {
    Folder folder;
    const fs::path file = folder.path / "vimba.db";
    {
        // A database of schema version 1: the games table without its index.
        sqlite3* db = nullptr;
        sqlite3_open(file.c_str(), &db);
        // The table also lacks later columns such as the language, and user_version=1 is what
        // tells the store where to start migrating. The row gives the migration data it has to
        // carry over.
        sqlite3_exec(db,
                     "CREATE TABLE games (id TEXT PRIMARY KEY, token_hash TEXT NOT NULL, state TEXT NOT NULL,"
                     " outcome TEXT NOT NULL DEFAULT '', name TEXT NOT NULL DEFAULT '', race TEXT NOT NULL DEFAULT '',"
                     " profession TEXT NOT NULL DEFAULT '', level INTEGER NOT NULL DEFAULT 0,"
                     " turn INTEGER NOT NULL DEFAULT 0, points INTEGER NOT NULL DEFAULT 0,"
                     " keys INTEGER NOT NULL DEFAULT 0, started INTEGER NOT NULL, ended INTEGER NOT NULL DEFAULT 0);"
                     "INSERT INTO games (id, token_hash, state, started) VALUES ('00000000000000cc', 'h', 'finished', 5);"
                     "PRAGMA user_version=1;",
                     nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    {
        SqliteGameStore store(file);
        EXPECT_EQ(store.find("00000000000000cc")->started, 5);
    }
    EXPECT_EQ(pragma(file, "PRAGMA user_version"), std::to_string(server::sql::latestSchemaVersion()));
    EXPECT_EQ(pragma(file, "SELECT name FROM sqlite_master WHERE type = 'index' AND name = 'games_by_state'"),
              "games_by_state");
    // A version above the latest known stands for a file written by a newer server. Both stores
    // must refuse it, and the last check shows that a refused opening does not write its own
    // version over the 99.
    runSql(file, "PRAGMA user_version=99");
    EXPECT_THROW(SqliteGameStore{file}, server::StorageError);
    EXPECT_THROW(server::SqlitePlayerStore{file}, server::StorageError);
    EXPECT_EQ(pragma(file, "PRAGMA user_version"), "99");
}

TEST(PlayerStore, AFolderOfAnOlderServerOpensWithItsPlayersKept) {
    Folder folder;
    const fs::path file = folder.path / "vimba.db";
    std::ifstream fixture(fs::path(GOLDEN_DIR) / "vimba-db-version-3.sql");
    ASSERT_TRUE(fixture);
    runSql(file, std::string(std::istreambuf_iterator<char>(fixture), {}));
    {
        // The player store alone brings the file up to date.
        server::SqlitePlayerStore players(file);
        // The block closes the player store before the game store opens the same file, so the game
        // store meets a database that is already migrated and must read it as it stands.
        const auto aino = players.accountByKey("aino");
        ASSERT_TRUE(aino);
        EXPECT_EQ(aino->name, "Aino");
        EXPECT_TRUE(aino->spectators);
        EXPECT_EQ(players.sessionAccount("session-1", 1000)->id, aino->id);
        EXPECT_EQ(players.owner("00000000000000a1")->board, server::kFreeBoard);
        EXPECT_EQ(players.gamesOf(aino->id, 10), (std::vector<std::string>{"00000000000000a2", "00000000000000a1"}));
        EXPECT_EQ(players.blockedAddresses(), std::vector<std::string>{"192.0.2.7"});
        // The migration to version 5 drops the verdicts to make them again:
        // the finished game waits for its replay.
        EXPECT_FALSE(players.verdict("00000000000000a1"));
        EXPECT_EQ(players.unverified(10), std::vector<std::string>{"00000000000000a1"});
    }
    SqliteGameStore games(file);
    const auto won = games.find("00000000000000a1");
    ASSERT_TRUE(won);
    EXPECT_EQ(won->figures.points, 1500);
    EXPECT_EQ(won->figures.name, "Aino");
    EXPECT_TRUE(won->spectators);
    EXPECT_EQ(won->language, "fi");

    // Whichever store makes a new file, it has the tables a migrated one has.
    const fs::path fresh = folder.path / "fresh.db";
    { server::SqlitePlayerStore first(fresh); }
    // The stored CREATE statements are compared as text, so a column added in another order by a
    // migration fails here just as a missing table does. A schema change has to be made so that
    // both ways end in the same text.
    EXPECT_EQ(pragma(fresh, kSchema), pragma(file, kSchema));
    EXPECT_EQ(pragma(fresh, "PRAGMA user_version"), pragma(file, "PRAGMA user_version"));
}

// What a server killed while it ran leaves: the database and its log,
// copied while the store still holds them open, with `games` committed one
// by one after the schema.
fs::path leftByAKilledServer(const Folder& folder, int games) {
    const fs::path live = folder.path / "live.db";
    const fs::path left = folder.path / "left" / "vimba.db";
    fs::create_directories(left.parent_path());
    // The store has to stay open until both copies are made. When the last connection to a WAL
    // database closes, SQLite moves the log into the database and deletes it, and there would be
    // no log left to damage.
    SqliteGameStore store(live);
    // Fourteen zeros and a two-digit number make a 16-character id: i = 0 gives 0000000000000010.
    // From i = 90 on the number has three digits and the id would be too long.
    for (int i = 0; i < games; ++i) store.create(game("00000000000000" + std::to_string(10 + i), GameStatus::finished, i));
    fs::copy_file(live, left);
    fs::copy_file(live.string() + "-wal", left.string() + "-wal");
    return left;
}

void changeByte(const fs::path& file, std::uintmax_t at) {
    std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
    f.seekg(static_cast<std::streamoff>(at));
    const char was = static_cast<char>(f.get());
    // Reading moved the position one byte on, and a file stream needs a seek between reading and
    // writing anyway. XOR with a value other than zero changes the byte whatever it was, and the
    // file keeps its length.
    f.seekp(static_cast<std::streamoff>(at));
    f.put(static_cast<char>(was ^ 0x5A));
}

TEST(GameStore, ADamagedLogIsRefusedAndOneCutByACrashIsNot) {
    // A WAL file is a 32-byte header followed by frames, each a 24-byte header and one page, so a
    // frame is 4120 bytes here. The second frame starts at 32 + 4120 = 4152 and its page at 4176,
    // so the byte changed in that page is at 4276.
    const std::uintmax_t page = 4096, frame = 24 + page;
    const struct {
        const char* what;
        std::function<void(const fs::path& wal)> harm;
        bool refused;
    } cases[] = {
        {"whole", [](const fs::path&) {}, false},
        {"its last frame cut off", [&](const fs::path& wal) { fs::resize_file(wal, fs::file_size(wal) - 100); }, false},
        {"a byte of the second frame's page", [&](const fs::path& wal) { changeByte(wal, 32 + frame + 24 + 100); },
         true},
        {"a byte of the second frame's header", [&](const fs::path& wal) { changeByte(wal, 32 + frame + 1); }, true},
        {"a byte of the log's header", [](const fs::path& wal) { changeByte(wal, 13); }, true},
    };
    for (const auto& c : cases) {
        // Made anew for each case: the path is the same every time, and the destructor at the end
        // of a pass clears the damaged files before the next copy.
        Folder folder;
        const fs::path db = leftByAKilledServer(folder, 6);
        const fs::path wal = db.string() + "-wal";
        // Damage to the second frame has to lie well before the end of the log, or it would look
        // like a write cut short. More than 8 * 4120 = 32960 bytes leaves whole frames after it.
        ASSERT_GT(fs::file_size(wal), 8 * frame) << "the log holds every transaction";
        c.harm(wal);
        if (c.refused) {
            try {
                SqliteGameStore opened(db);
                // Reached when the constructor did not throw. The count tells how many of the six
                // games a silent opening would have kept.
                ADD_FAILURE() << c.what << ": opened with " << opened.list(GameStatus::finished, 100).size() << " games";
            } catch (const server::DamagedDatabase& e) {
                EXPECT_NE(std::string(e.what()).find("vimba.db-wal"), std::string::npos) << e.what();
                EXPECT_NE(std::string(e.what()).find("--rebuild"), std::string::npos) << e.what();
            }
        } else {
            SqliteGameStore opened(db);
            // Six games were committed one by one. Cutting 100 bytes leaves the last frame
            // incomplete, which costs at most the last transaction, so five games must remain; the
            // whole log passes the same bound.
            EXPECT_GE(opened.list(GameStatus::finished, 100).size(), 5u) << c.what;
        }
    }
}

TEST(RecordingFolder, OnlyGameIdsNameFiles) {
    Folder folder;
    server::RecordingFolder recordings(folder.path / "recordings");
    const fs::path file = recordings.fileFor("00000000000000dd");
    EXPECT_EQ(file, folder.path / "recordings" / "00000000000000dd.rec");
    std::ofstream(file) << "vimba-recording 1 vimba 1.0.0\n";
    EXPECT_EQ(recordings.read("00000000000000dd"), "vimba-recording 1 vimba 1.0.0\n");
    // Put one level above the recordings, exactly where "../secret" with ".rec" added would lead,
    // so a read that followed the path would find a file and fail the test.
    std::ofstream(folder.path / "secret.rec") << "secret";
    for (const char* bad : {"../secret", "..%2Fsecret", "00000000000000DD", "", "0000000000000/../x"}) {
        // For a malformed id read() answers with nothing while fileFor() throws. A well-formed id
        // without a file, as in the last check, also reads as nothing, so a caller of read() can't
        // tell the two apart.
        EXPECT_FALSE(recordings.read(bad)) << bad;
        EXPECT_THROW(recordings.fileFor(bad), std::invalid_argument) << bad;
    }
    EXPECT_FALSE(recordings.read("00000000000000ee"));
}

}  // namespace
