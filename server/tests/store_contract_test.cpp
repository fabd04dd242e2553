// The stores behind their interfaces, SQLite and PostgreSQL alike: the same
// answers from both, so that a server on either behaves the same. Then what
// only a shared store has: several servers on it at once. PostgreSQL comes
// from scripts/with-postgres (VIMBA_TEST_POSTGRES); each test has a database
// of its own, dropped when it ends.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include <boost/asio/io_context.hpp>

#include "server/storage/postgres_connection.hpp"
#include "server/storage/postgres_key_log.hpp"
#include "server/storage/postgres_schema.hpp"
#include "server/storage/server_stores.hpp"

namespace {

namespace fs = std::filesystem;
using namespace server;

// Passed to each opening of either kind of store. The test of the secrets expects a login key of
// 32 bytes, so the two have to change together.
constexpr KeySizes kKeys{32, 32};

// The name goes into a directory and an SQL identifier. A parameterised test's name has a slash,
// as in "X/Postgres", which becomes "x_postgres". Lower case matters because PostgreSQL folds an
// unquoted name in CREATE DATABASE but takes dbname in a connection string as written.
std::string testName() {
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    return name;
}

// A scratch folder for the stores' local files.
struct Folder {
    // The engine's name is part of testName(), so the SQLite and PostgreSQL runs of one test get
    // different folders.
    fs::path path = fs::temp_directory_path() / ("vimba-stores-" + std::to_string(::getpid()) + "-" + testName());
    Folder() { fs::remove_all(path), fs::create_directories(path); }
    ~Folder() { fs::remove_all(path); }
};

// A database of the test's own on the PostgreSQL that VIMBA_TEST_POSTGRES names.
struct Database {
    std::string admin;
    // The leading letter is needed because an unquoted identifier can't start with a digit. The
    // cut at 40 characters keeps the whole below PostgreSQL's limit of 63 bytes, past which the
    // server would shorten the name by itself.
    std::string name = "t" + std::to_string(::getpid()) + "_" + testName().substr(0, 40);
    std::string conninfo;
    Database() {
        const char* given = std::getenv("VIMBA_TEST_POSTGRES");
        // Thrown and not skipped, so a run without PostgreSQL shows up as failed tests, not as
        // tests that passed without checking anything.
        if (!given) throw std::runtime_error("VIMBA_TEST_POSTGRES is not set: run under scripts/with-postgres");
        admin = given;
        pg::Connection db(admin);
        // A database left by a killed run with the same process id would make CREATE DATABASE
        // fail. FORCE also ends connections still open to it, which would otherwise block the
        // drop.
        db.run(("DROP DATABASE IF EXISTS " + name + " WITH (FORCE)").c_str());
        db.run(("CREATE DATABASE " + name).c_str());
        // Added in the key=value form, so VIMBA_TEST_POSTGRES has to hold a string of that form
        // and not a URI.
        conninfo = admin + " dbname=" + name;
    }
    ~Database() {
        try {
            pg::Connection db(admin);
            db.run(("DROP DATABASE IF EXISTS " + name + " WITH (FORCE)").c_str());
        } catch (const StorageError&) {
        }
    }
};

enum class Engine { sqlite, postgres };

// GoogleTest accepts just letters, digits and underscores in these suffixes.
std::string engineName(const ::testing::TestParamInfo<Engine>& info) {
    return info.param == Engine::sqlite ? "Sqlite" : "Postgres";
}

// One server's stores on the engine; `node` names it among those sharing
// a PostgreSQL store.
struct Stores : ::testing::TestWithParam<Engine> {
    Folder folder;
    std::unique_ptr<Database> database;
    std::vector<ServerStores> servers;

    // The reference points into the vector, so another open() may move the stores and leave it
    // dangling. Opening the same node again after servers.clear() finds the same folder and
    // database, which is how a test restarts a server.
    ServerStores& open(const std::string& node = "n1") {
        const fs::path data = folder.path / node;
        fs::create_directories(data);
        if (GetParam() == Engine::sqlite) {
            servers.push_back(openLocalStores(data, kKeys));
        } else {
            // Made at the first PostgreSQL opening, so the SQLite runs need no server, and kept
            // for later openings so that they meet the same data.
            if (!database) database = std::make_unique<Database>();
            servers.push_back(openSharedStores({database->conninfo, node}, data, kKeys));
        }
        return servers.back();
    }
    // Closes the stores while their database and folder are still there; the members that drop and
    // remove them are destroyed after this.
    void TearDown() override { servers.clear(); }
};

GameRecord game(const std::string& id, GameStatus status, std::int64_t started) {
    GameRecord g;
    g.id = id;
    g.tokenHash = "hash-" + id;
    g.status = status;
    g.figures.name = "Nimi'); DROP TABLE games; --";
    g.started = started;
    return g;
}

TEST_P(Stores, GameRecordsRoundTripAndListNewestFirst) {
    GameStore& games = *open().games;
    games.create(game("0000000000000001", GameStatus::finished, 100));
    games.create(game("0000000000000002", GameStatus::finished, 300));
    games.create(game("0000000000000003", GameStatus::live, 200));
    // Started at the same time as game 2, to fix the order of equal starts: the expected list has
    // 2 before 4, so ties go by id, and both engines must agree on it.
    games.create(game("0000000000000004", GameStatus::finished, 300));
    GameRecord done = *games.find("0000000000000001");
    done.figures = {"victory", "Äijä", "peikko", "soturi", 3, 812, 1234, 40};
    done.ended = 150;
    done.spectators = false;
    done.language = "en";
    games.update(done);
    // Compares whole records, so a field that one engine forgets to write or read back fails here
    // without a check of its own. The name has letters outside ASCII to test the encoding too.
    EXPECT_EQ(games.find("0000000000000001"), done);
    EXPECT_EQ(games.find("0000000000000003")->figures.name, "Nimi'); DROP TABLE games; --");
    EXPECT_FALSE(games.find("0000000000000009"));
    std::vector<std::string> order;
    for (const GameRecord& g : games.list(GameStatus::finished, 10)) order.push_back(g.id);
    EXPECT_EQ(order, (std::vector<std::string>{"0000000000000002", "0000000000000004", "0000000000000001"}));
    EXPECT_EQ(games.list(GameStatus::finished, 1).size(), 1U);
    EXPECT_EQ(games.liveToResumable(), std::vector<std::string>{"0000000000000003"});
    EXPECT_EQ(games.find("0000000000000003")->status, GameStatus::resumable);
}

TEST_P(Stores, AccountsSessionsAndBlockedAddresses) {
    PlayerStore& players = *open().players;
    const auto first = players.createAccount("Äijä", "aijae", "$argon2id$one", 10);
    ASSERT_TRUE(first);
    // The key decides, not the name: "AIJAE" and "Äijä" differ but share the key "aijae". The hash
    // read back below is still the first one, so the refused attempt changed nothing.
    EXPECT_FALSE(players.createAccount("AIJAE", "aijae", "$argon2id$two", 11)) << "a taken key is refused";
    const auto second = players.createAccount("Other", "other", "$argon2id$three", 12);
    ASSERT_TRUE(second);
    EXPECT_NE(first->id, second->id);
    EXPECT_EQ(players.accountByKey("aijae")->passwordHash, "$argon2id$one");
    EXPECT_EQ(players.account(second->id)->name, "Other");
    EXPECT_FALSE(players.accountByKey("' OR 1=1 --"));

    players.setHidden(first->id, true);
    players.setSpectators(first->id, false);
    const Account changed = *players.account(first->id);
    EXPECT_TRUE(changed.hidden);
    EXPECT_FALSE(changed.spectators);
    EXPECT_FALSE(players.account(second->id)->hidden);

    players.createSession("tokenA", first->id, 100);
    players.createSession("tokenB", second->id, 200);
    // A session that expires at 100 holds at 99 and is over at 100 itself; the end is not part of
    // it.
    EXPECT_EQ(players.sessionAccount("tokenA", 99)->id, first->id);
    EXPECT_FALSE(players.sessionAccount("tokenA", 100)) << "expired at its time";
    players.endExpiredSessions(150);
    // Asked at time 0, when the session would still count as valid if its row were there, so this
    // shows that it was deleted and not merely found expired. The one ending at 200 outlives the
    // clearing at 150.
    EXPECT_FALSE(players.sessionAccount("tokenA", 0));
    EXPECT_TRUE(players.sessionAccount("tokenB", 150));
    players.endSession("tokenB");
    EXPECT_FALSE(players.sessionAccount("tokenB", 150));

    players.blockAddress("192.0.2.9", true);
    players.blockAddress("192.0.2.10", true);
    players.blockAddress("192.0.2.10", true);
    EXPECT_EQ(players.blockedAddresses(), (std::vector<std::string>{"192.0.2.10", "192.0.2.9"}));
    players.blockAddress("192.0.2.9", false);
    EXPECT_EQ(players.blockedAddresses(), std::vector<std::string>{"192.0.2.10"});
}

TEST_P(Stores, OwnersAndTheDailyBoardsOneGameADay) {
    ServerStores& s = open();
    const std::int64_t account = s.players->createAccount("A", "a", "h", 1)->id;
    for (int i = 1; i <= 4; ++i) s.games->create(game("000000000000000" + std::to_string(i), GameStatus::live, i * 10));
    s.players->setOwner("0000000000000001", {account, kFreeBoard, 0});
    s.players->setOwner("0000000000000001", {account, kOfflineBoard, 0});
    EXPECT_EQ(s.players->owner("0000000000000001")->board, kOfflineBoard) << "the owner is replaced, not doubled";
    EXPECT_TRUE(s.players->claimDailyGame("0000000000000002", {account, kDailyBoard, 20}));
    EXPECT_FALSE(s.players->claimDailyGame("0000000000000003", {account, kDailyBoard, 20})) << "one a day";
    // A claim needs a day later than the account's latest one. With day 20 taken, both 20 and 19
    // are refused, and 21 is accepted further down.
    EXPECT_FALSE(s.players->claimDailyGame("0000000000000003", {account, kDailyBoard, 19}))
        << "nor one of a day before it, after the clock went back";
    EXPECT_EQ(s.players->dailyGame(account, 20), "0000000000000002");
    // The answer is a daily game of the asked day or a later one: day 18 finds the game of day 20,
    // while day 21 finds none yet.
    EXPECT_EQ(s.players->dailyGame(account, 18), "0000000000000002") << "the latest later day's";
    EXPECT_FALSE(s.players->dailyGame(account, 21));
    EXPECT_TRUE(s.players->claimDailyGame("0000000000000004", {account, kDailyBoard, 21}));
    // Newest start first: 40, 20, 10. Game 3, started at 30, is missing because its two refused
    // claims must not leave it an owner.
    EXPECT_EQ(s.players->gamesOf(account, 10),
              (std::vector<std::string>{"0000000000000004", "0000000000000002", "0000000000000001"}));
    EXPECT_EQ(s.players->gamesOf(account, 1).size(), 1U);
}

TEST_P(Stores, VerdictsAndTheRankingsOrderAndFilters) {
    ServerStores& s = open();
    const std::int64_t shown = s.players->createAccount("Shown", "shown", "h", 1)->id;
    const std::int64_t hidden = s.players->createAccount("Hidden", "hidden", "h", 1)->id;
    struct Row {
        const char* id;
        std::int64_t account;
        const char* outcome;
        int points;
        int level;
        int turn;
        std::int64_t ended;
        bool flagged;
        bool test;
        const char* race;
    };
    const std::vector<Row> rows = {
        {"0000000000000001", shown, "death", 500, 3, 100, 10, false, false, "peikko"},
        {"0000000000000002", shown, "victory", 10, 1, 900, 20, false, false, "ihminen"},
        {"0000000000000003", shown, "death", 500, 3, 90, 30, false, false, "peikko"},    // fewer turns: first
        {"0000000000000004", shown, "death", 500, 4, 100, 40, false, false, "ihminen"},  // higher level: before both
        {"0000000000000005", shown, "death", 900, 9, 10, 50, true, false, "peikko"},     // flagged
        {"0000000000000006", shown, "death", 900, 9, 10, 60, false, true, "peikko"},     // a test character
        {"0000000000000007", hidden, "death", 900, 9, 10, 70, false, false, "peikko"},   // a hidden player
        {"0000000000000008", shown, "death", 800, 9, 10, 80, false, false, "peikko"},    // unverified yet
    };
    for (const Row& r : rows) {
        GameRecord g = game(r.id, GameStatus::finished, r.ended - 5);
        g.figures.outcome = r.outcome;
        g.ended = r.ended;
        s.games->create(g);
        s.players->setOwner(r.id, {r.account, kFreeBoard, 0});
        // Gets an owner but no verdict, so it has to turn up in unverified() and stay out of the
        // ranking, where its 800 points would put it second.
        if (std::string(r.id) == "0000000000000008") continue;
        Verdict v;
        v.flagged = r.flagged;
        v.reason = r.flagged ? "edited" : "";
        v.testCharacter = r.test;
        // The race is set in the verdict and not in the game record, so the race filter below
        // passes only if the ranking reads the verdict's figures.
        v.figures = {r.outcome, "", r.race, "soturi", r.level, r.turn, r.points, 7};
        s.players->saveVerdict(r.id, v);
    }
    // Set after the verdicts are saved, so the ranking has to look at the account as it is now and
    // not at a state stored with the verdict.
    s.players->setHidden(hidden, true);
    EXPECT_EQ(s.players->unverified(10), std::vector<std::string>{"0000000000000008"});
    EXPECT_EQ(s.players->verdict("0000000000000005")->reason, "edited");
    EXPECT_TRUE(s.players->verdict("0000000000000006")->testCharacter);

    const auto ids = [&](HallQuery q) {
        std::vector<std::string> out;
        for (const HallEntry& e : s.players->ranking(q)) out.push_back(e.game);
        return out;
    };
    // A victory goes before any death, even with 10 points against 500. The three deaths at 500
    // points are then ordered by level, 4 before 3, and the two at level 3 by turns, 90 before
    // 100.
    EXPECT_EQ(ids({}), (std::vector<std::string>{"0000000000000002", "0000000000000004", "0000000000000003",
                                                 "0000000000000001"}));
    HallQuery trolls;
    trolls.race = "peikko";
    EXPECT_EQ(ids(trolls), (std::vector<std::string>{"0000000000000003", "0000000000000001"}));
    HallQuery one;
    one.limit = 1;
    EXPECT_EQ(ids(one), std::vector<std::string>{"0000000000000002"});
    HallQuery daily;
    daily.board = kDailyBoard;
    EXPECT_TRUE(ids(daily).empty());
    const HallEntry top = s.players->ranking({}).front();
    EXPECT_EQ(top.player, "Shown");
    EXPECT_EQ(top.ended, 20);
    EXPECT_EQ(top.verdict.figures.outcome, "victory");

    Verdict again = *s.players->verdict("0000000000000001");
    again.flagged = true;
    s.players->saveVerdict("0000000000000001", again);
    // Flagging game 1 takes it out of the four shown. A second row for the same game would have
    // left four or made five.
    EXPECT_EQ(ids({}).size(), 3U) << "a verdict saved again replaces the first";
    s.players->forgetVerdicts();
    // All eight finished games wait again, among them the flagged one, the test character's and
    // the hidden player's, since waiting depends on the missing verdict alone.
    EXPECT_EQ(s.players->unverified(10).size(), 8U);
}

TEST_P(Stores, RecordingsKeptKeepEveryByte) {
    ServerStores& s = open();
    const std::string id = "00000000000000ab";
    // The length is given because the text holds a zero byte, at which a plain C string would end.
    // The other bytes catch a store that treats recordings as text: 0xff is not valid UTF-8, and
    // "\r\n" must not become "\n".
    const std::string text = std::string("vimba recording\n\0\xff\x1b[A\r\n", 23);
    {
        std::ofstream(s.recordings->fileFor(id), std::ios::binary) << text;
    }
    s.recordings->keep(id, text);
    EXPECT_EQ(s.recordings->read(id), text);
    EXPECT_EQ(s.recordings->ids(), std::vector<std::string>{id});
    // On the shared store keep() removes the local file, so fileToResume() has to write it again
    // from the kept copy. The read that follows checks that file's bytes, not just its path.
    EXPECT_EQ(s.recordings->fileToResume(id), s.recordings->fileFor(id));
    std::ifstream resumed(s.recordings->fileFor(id), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(resumed), {}), text);
    EXPECT_FALSE(s.recordings->read("../../etc/passwd"));
}

TEST_P(Stores, TheSecretsStayTheSameFromStartToStart) {
    // Copied into a string of its own, because servers.clear() below destroys the object that
    // open() refers to.
    const std::string login = open().loginKey;
    const std::string daily = servers.back().dailyKey;
    EXPECT_EQ(login.size(), 32U);
    EXPECT_NE(login, daily);
    servers.clear();
    EXPECT_EQ(open().loginKey, login);
    EXPECT_EQ(servers.back().dailyKey, daily);
}

INSTANTIATE_TEST_SUITE_P(Engines, Stores, ::testing::Values(Engine::sqlite, Engine::postgres), engineName);

TEST(ConnectionFile, OnlyAPrivateFileWithAStringIsTaken) {
    Folder folder;
    const fs::path file = folder.path / "postgres.conn";
    std::ofstream(file) << "host=/run/postgresql dbname=vimba\nignored\n";
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    // The file has a second line, and just the first is taken, without its line break.
    EXPECT_EQ(pg::conninfoFromFile(file.string()), "host=/run/postgresql dbname=vimba");
    // One read bit for the group is enough for a refusal, though the content is the same as the
    // one accepted just above.
    fs::permissions(file, fs::perms::group_read, fs::perm_options::add);
    EXPECT_THROW(pg::conninfoFromFile(file.string()), StorageError) << "others may read a password in it";
    std::ofstream(file, std::ios::trunc) << "";
    // Replaces the group's read bit from the step before; with it still set, the refusal would not
    // show that an empty file is turned down.
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_THROW(pg::conninfoFromFile(file.string()), StorageError) << "empty";
    EXPECT_THROW(pg::conninfoFromFile((folder.path / "missing").string()), StorageError);
}

// --- several servers on one PostgreSQL --------------------------------------

struct SharedStore : ::testing::Test {
    Folder folder;
    Database database;
    // Returned by value, so each test holds its servers as locals. They close before the fixture's
    // database is dropped, and a test can have several open at once, even two of one node.
    ServerStores open(const std::string& node) {
        fs::create_directories(folder.path / node);
        return openSharedStores({database.conninfo, node}, folder.path / node, kKeys);
    }
};

TEST_F(SharedStore, EachServerSeesTheOthersGamesAndResumesOnlyItsOwn) {
    ServerStores n1 = open("n1");
    ServerStores n2 = open("n2");
    n1.games->create(game("0000000000000001", GameStatus::live, 1));
    n2.games->create(game("0000000000000002", GameStatus::live, 2));
    EXPECT_EQ(n2.games->list(GameStatus::live, 10).size(), 2U);
    // n1 starts again: its own game becomes resumable, n2's goes on.
    EXPECT_EQ(open("n1").games->liveToResumable(), std::vector<std::string>{"0000000000000001"});
    EXPECT_EQ(n1.games->find("0000000000000002")->status, GameStatus::live);
    EXPECT_EQ(n1.loginKey, n2.loginKey);
    EXPECT_EQ(n1.dailyKey, n2.dailyKey);
}

TEST_F(SharedStore, AGameResumedOnAnotherServerGoesOnFromItsKeptRecording) {
    ServerStores n1 = open("n1");
    ServerStores n2 = open("n2");
    const std::string id = "00000000000000cd";
    {
        std::ofstream(n1.recordings->fileFor(id), std::ios::binary) << "first part";
    }
    EXPECT_EQ(n2.recordings->read(id), std::nullopt) << "nothing is shared before the process ends";
    n1.recordings->keep(id, "first part");
    // Were the local file left, n1 could later resume from "first part" and lose what n2 has added
    // since.
    EXPECT_FALSE(fs::exists(n1.recordings->fileFor(id))) << "no older local copy is left to resume from";
    EXPECT_EQ(n2.recordings->read(id), "first part");
    // Writes the kept recording into n2's own folder, so the game's process can append to it as to
    // a local file.
    const fs::path file = n2.recordings->fileToResume(id);
    {
        std::ofstream(file, std::ios::binary | std::ios::app) << ", then more";
    }
    // Takes the whole recording and replaces the kept one, so the text has to include the first
    // part as well.
    n2.recordings->keep(id, "first part, then more");
    EXPECT_EQ(n1.recordings->read(id), "first part, then more");
    std::ifstream there(n1.recordings->fileToResume(id), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(there), {}), "first part, then more");
}

TEST_F(SharedStore, TwoServersClaimingOneDailyGameForAnAccountGetOneClaim) {
    ServerStores n1 = open("n1");
    ServerStores n2 = open("n2");
    const std::int64_t account = n1.players->createAccount("A", "a", "h", 1)->id;
    constexpr int kTries = 20;
    for (int i = 0; i < 2 * kTries; ++i) {
        char id[17];
        // Sixteen digits and the closing zero byte fill the 17 characters. Two games are made for
        // each day: day 1 uses 0 and 1, day 20 uses 38 and 39.
        std::snprintf(id, sizeof id, "%016d", i);
        n1.games->create(game(id, GameStatus::live, i));
    }
    int claimed = 0;
    // The days have to go upwards, since a claim for a day before the account's latest is refused
    // and would make the count too low.
    for (int day = 1; day <= kTries; ++day) {
        char a[17], b[17];
        std::snprintf(a, sizeof a, "%016d", 2 * (day - 1));
        std::snprintf(b, sizeof b, "%016d", 2 * (day - 1) + 1);
        // The two claims go through different servers' connections at once, which a check followed
        // by an insert would not survive. The lambda holds a and b by reference, so first.get()
        // must come before the pass ends.
        auto first = std::async(std::launch::async, [&] { return n1.players->claimDailyGame(a, {account, kDailyBoard, day}); });
        const bool second = n2.players->claimDailyGame(b, {account, kDailyBoard, day});
        claimed += (first.get() ? 1 : 0) + (second ? 1 : 0);
    }
    // Exactly one for each of the 20 days: fewer would mean that both claims of a day failed, more
    // that both won.
    EXPECT_EQ(claimed, kTries);
}

TEST_F(SharedStore, ServersStartingTogetherMakeTheSchemaOnce) {
    std::vector<std::future<int>> starts;
    for (int i = 0; i < 4; ++i)
        starts.push_back(std::async(std::launch::async, [&, i] {
            // Each start runs in its own thread with its own node and writes a game at once, so a
            // server that went on before the schema was complete would fail here. The index is
            // captured by value because the loop moves on.
            open("n" + std::to_string(i)).games->create(game("000000000000000" + std::to_string(i), GameStatus::live, i));
            return 0;
        }));
    // get() passes on an exception from its thread, so a start that failed ends the test here.
    for (auto& s : starts) s.get();
    pg::Connection db(database.conninfo);
    EXPECT_EQ(db.run("SELECT version FROM schema_version").integer(0, 0), pg::latestSchemaVersion());
    EXPECT_EQ(db.run("SELECT count(*) FROM games").integer(0, 0), 4);
}

// Each server's key log on a loop of the test's, run until each answer comes.
struct KeyLogs {
    // Declared before the logs, which take its executor when they are built, so it is also
    // destroyed after them.
    boost::asio::io_context io;
    PostgresKeyLog n1, n2;
    explicit KeyLogs(const std::string& conninfo) : n1(conninfo, "n1", io.get_executor()), n2(conninfo, "n2", io.get_executor()) {}
    template <class Ask>
    LeaseWrite wait(Ask ask) {
        std::optional<LeaseWrite> got;
        ask([&got](LeaseWrite w) { got = w; });
        // A loop that ran out of work counts as stopped, and run_one() would return 0 at once
        // without this. The waiting ends with the answer or when no work is left, and no answer
        // counts as failed.
        io.restart();
        while (!got && io.run_one() > 0) {
        }
        return got.value_or(LeaseWrite::failed);
    }
    LeaseWrite append(PostgresKeyLog& log, const std::string& id, std::int64_t epoch, const std::string& keys) {
        return wait([&](LeaseWritten done) { log.append(id, epoch, keys, std::move(done)); });
    }
    LeaseWrite renew(PostgresKeyLog& log, const std::string& id, std::int64_t epoch) {
        return wait([&](LeaseWritten done) { log.renewLater(id, epoch, std::move(done)); });
    }
};

TEST_F(SharedStore, AGamesLeaseIsOneServersAndAnOlderEpochWritesNothing) {
    open("n1");  // the schema
    KeyLogs logs(database.conninfo);
    const std::string id = "00000000000000ef";
    // The number returned is the lease's epoch. Each later write has to give it, which is how a
    // server that lost the game is told from the one that holds it.
    const auto first = logs.n1.acquire(id);
    ASSERT_TRUE(first);
    EXPECT_FALSE(logs.n2.acquire(id)) << "n1's lease holds";
    EXPECT_TRUE(logs.n1.setBase(id, *first, "base\n"));
    EXPECT_EQ(logs.append(logs.n1, id, *first, "1"), LeaseWrite::done);
    EXPECT_EQ(logs.append(logs.n1, id, *first, "\x1b[A"), LeaseWrite::done);
    EXPECT_EQ(logs.renew(logs.n1, id, *first), LeaseWrite::done);
    EXPECT_TRUE(logs.n1.renew(id, *first));
    // The epoch is the right one but n2 is not the holder, so the epoch alone must not be enough.
    EXPECT_EQ(logs.renew(logs.n2, id, *first), LeaseWrite::lost) << "a lease is renewed only by its server";

    // n1's lease runs out (as if n1 stopped): n2 takes the game with a new epoch.
    pg::Connection db(database.conninfo);
    // Moves the end of the lease into the past instead of waiting for it.
    db.run("UPDATE game_leases SET expires = now() - interval '1 second'");
    EXPECT_EQ(logs.append(logs.n1, id, *first, "2"), LeaseWrite::lost) << "no key under a lease that ran out";
    const auto second = logs.n2.acquire(id);
    ASSERT_TRUE(second);
    EXPECT_GT(*second, *first);
    EXPECT_EQ(logs.append(logs.n1, id, *first, "3"), LeaseWrite::lost) << "the fenced server writes nothing";
    EXPECT_EQ(logs.renew(logs.n1, id, *first), LeaseWrite::lost);
    EXPECT_FALSE(logs.n1.renew(id, *first));
    EXPECT_FALSE(logs.n1.setBase(id, *first, "other\n"));
    // The base and the two keys written under the valid lease survive the change of server; the
    // refused "2", "3" and "other" are not among them.
    const KeptKeys kept = *logs.n2.kept(id);
    EXPECT_EQ(kept.base, "base\n");
    EXPECT_EQ(kept.messages, (std::vector<std::string>{"1", "\x1b[A"}));

    // The game goes on on n2 from a new base; its lease let go, n1 may take it at once.
    EXPECT_TRUE(logs.n2.setBase(id, *second, "base\n1\nUp\n"));
    EXPECT_TRUE(logs.n2.kept(id)->messages.empty());
    // Twenty keys are handed over without waiting for an answer, and the "!" after them is waited
    // for. All 21 must be there by then, with "a" in front, so an answer for one key covers those
    // given before it.
    for (int i = 0; i < 20; ++i) logs.n2.append(id, *second, std::string(1, static_cast<char>('a' + i)), [](LeaseWrite) {});
    EXPECT_EQ(logs.append(logs.n2, id, *second, "!"), LeaseWrite::done);
    EXPECT_EQ(logs.n2.kept(id)->messages.size(), 21U);
    EXPECT_EQ(logs.n2.kept(id)->messages.front(), "a") << "kept in the order given";
    logs.n2.release(id, *second);
    // Works at once because release() ended the lease; without it n1 would have to wait until the
    // lease ran out.
    EXPECT_TRUE(logs.n1.acquire(id));
    EXPECT_FALSE(logs.n2.kept("0000000000000099"));
}

TEST_F(SharedStore, AKeyAskedForWhileTheConnectionIsLostFailsAndTheNextIsKept) {
    open("n1");
    KeyLogs logs(database.conninfo);
    const std::string id = "00000000000000aa";
    const std::int64_t epoch = *logs.n1.acquire(id);
    ASSERT_TRUE(logs.n1.setBase(id, epoch, "base\n"));
    pg::Connection admin(database.conninfo);
    // Ends each connection to this database but the one asking, so both the appending and the
    // plain connection of the log are cut.
    admin.run("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = current_database() AND pid <> "
              "pg_backend_pid()");
    const LeaseWrite lost = logs.append(logs.n1, id, epoch, "1");
    // The lease itself still holds, so the answer may be done or failed but not lost, which would
    // tell the server to give up a game it still has.
    EXPECT_NE(lost, LeaseWrite::lost);
    EXPECT_EQ(logs.append(logs.n1, id, epoch, "2"), LeaseWrite::done);
    // The answer has to match what was stored: with done both keys are kept, with failed just the
    // second, so a key reported as failed must not appear later.
    const std::size_t kept = lost == LeaseWrite::done ? 2 : 1;
    try {
        // Uses up the one failure this connection may show, so that kept() below reads over a new
        // one.
        logs.n1.renew(id, epoch);  // the plain connection met the loss too
    } catch (const StorageError&) {
    }
    EXPECT_EQ(logs.n1.kept(id)->messages.size(), kept);
}

TEST_F(SharedStore, ANewerSchemaIsRefused) {
    open("n1");
    pg::Connection db(database.conninfo);
    // One above the current version stands for a database that a newer server has migrated;
    // opening it must fail before this server uses tables it doesn't know.
    db.run("UPDATE schema_version SET version = version + 1");
    EXPECT_THROW(open("n2"), StorageError);
}

TEST_F(SharedStore, AConnectionLostBetweenStatementsIsMadeAgain) {
    ServerStores n1 = open("n1");
    n1.games->create(game("0000000000000001", GameStatus::live, 1));
    pg::Connection admin(database.conninfo);
    admin.run("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = current_database() AND pid <> "
              "pg_backend_pid()");
    // The first statement after the loss may fail (it is never sent twice);
    // the one after it finds a new connection.
    try {
        n1.games->find("0000000000000001");
    } catch (const StorageError&) {
    }
    // Must succeed without opening the stores again: a lost connection may cost one statement, not
    // the running server.
    EXPECT_EQ(n1.games->find("0000000000000001")->id, "0000000000000001");
}

}  // namespace
