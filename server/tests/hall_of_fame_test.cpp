// The hall of fame from recordings of known outcomes: each game ranked by
// what the server's replay of its recording shows; a recording edited to
// claim another end, cut short or run on is flagged and not ranked; hidden
// players and anonymous games are left out; boards, races and professions
// apart; the character for trying the game out ranked nowhere; a daily
// game's recording kept back until its day is over.
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

#include "players_fixture.hpp"
#include "server/players/daily_game.hpp"
#include "server/play/game_figures.hpp"
#include "server/players/hall_names.hpp"
#include "server/players/hall_of_fame.hpp"

namespace {

using namespace players_test;
using server::GameRecord;
using server::GameStatus;

// Takes the file's bytes as they stand. A name with no file raises no error here: the stream fails
// to open and the result is an empty string.
std::string golden(const std::string& name) {
    std::ifstream in(std::string(GOLDEN_DIR) + "/" + name + ".rec");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The record the server writes when a game ends: its replay's figures.
GameRecord finished(const std::string& id, const std::string& recording) {
    const auto replay = server::replayRecording(recording);
    EXPECT_TRUE(replay && replay->ending != game::Ending::running) << id;
    GameRecord g;
    g.id = id;
    g.tokenHash = "x";
    g.status = GameStatus::finished;
    g.figures.outcome = server::figuresOf(*replay).outcome;
    g.figures.points = server::figuresOf(*replay).points;
    g.figures.keys = replay->keys;
    g.started = 1000;
    g.ended = 2000;
    return g;
}

// The fixture's own part is built before these members, so the store is there when the two
// accounts are created. Each test makes its own Hall.
struct Hall : PlayersFixture {
    std::int64_t alice = store->createAccount("Alice", "alice", "h", 0)->id;
    std::int64_t bob = store->createAccount("Bob", "bob", "h", 0)->id;

    // Puts a game in the three places the server looks: the record, the recording's file and the
    // owner. Record and recording come separately so that a test can make them disagree. Account 0
    // sets no owner, which leaves the game anonymous.
    void add(const GameRecord& g, const std::string& recording, std::int64_t account,
             const std::string& board = server::kFreeBoard, std::int64_t day = 0) {
        games->create(g);
        // The unnamed stream is closed at the end of this statement, so the whole recording is in
        // its file before any request can ask for it.
        std::ofstream(recordings->fileFor(g.id), std::ios::binary) << recording;
        if (account) store->setOwner(g.id, {account, board, day});
    }
    // The query brings its own "?". The answer's status is not looked at, so tests that expect a
    // refusal call send themselves.
    nlohmann::json hall(const std::string& query = "") {
        return nlohmann::json::parse(send(http::verb::get, "/api/hall" + query).body());
    }
    // Keeps the board's order, so comparing with a list checks the ranking as well as who is on
    // it.
    static std::vector<std::string> ids(const nlohmann::json& board) {
        std::vector<std::string> out;
        for (const auto& e : board["entries"]) out.push_back(e["game"]);
        return out;
    }
};

// A filter names a race or a profession in either language, in any case, with
// or without the dots; anything else stays as it was asked and finds nothing.
TEST(HallOfFame, FiltersTakeEitherLanguage) {
    for (const auto& [asked, kept] : std::vector<std::pair<std::string, std::string>>{
             {"human", "Ihminen"}, {"IHMINEN", "Ihminen"}, {"Ihminen", "Ihminen"}, {"high elf", "Suurhaltija"},
             {"Kääpiö", "Kaapio"}, {"KÄÄPIÖ", "Kaapio"}, {"dwarf", "Kaapio"}, {"peikko", "Peikko"},
             {"elf", "elf"}, {"x' OR 1=1 --", "x' OR 1=1 --"}, {"", ""}})
        EXPECT_EQ(server::keptRaceName(asked), kept) << asked;
    for (const auto& [asked, kept] : std::vector<std::pair<std::string, std::string>>{
             {"farmer", "Maanviljelij\u03a3"}, {"Maanviljelijä", "Maanviljelij\u03a3"},
             {"MAANVILJELIJÄ", "Maanviljelij\u03a3"}, {"Maanviljelij\u03a3", "Maanviljelij\u03a3"},
             {"berserk", "Barbaari"}, {"vicar", "Pappi"}, {"Ninja", "Ninja"}, {"wizard", "wizard"}})
        EXPECT_EQ(server::keptProfessionName(asked), kept) << asked;
}

TEST(HallOfFame, TheReplayChecksWhatAGameClaims) {
    const std::string victory = golden("victory");
    const GameRecord recorded = finished("v", victory);
    EXPECT_FALSE(server::verifyRecording(recorded, victory).flagged) << server::verifyRecording(recorded, victory).reason;
    EXPECT_EQ(server::verifyRecording(recorded, victory).figures.outcome, "victory");

    GameRecord claimsVictory = finished("q", golden("litsi"));
    claimsVictory.figures.outcome = "victory";
    const std::string lastKey = victory.substr(victory.rfind('\n', victory.size() - 2) + 1);
    struct Case {
        const char* what;
        GameRecord record;
        std::string recording;
    };
    for (const Case& c : {Case{"another outcome claimed", claimsVictory, golden("litsi")},
                          Case{"cut before its end", recorded, victory.substr(0, victory.size() - lastKey.size())},
                          Case{"keys after its end", recorded, victory + "6\n6\n"},
                          Case{"half a key after its end", recorded, victory + "6"},
                          Case{"no recording at all", recorded, "victory\n"},
                          Case{"keys edited", recorded, [&] {
                               std::string edited = victory;
                               edited.replace(edited.find("\nEnter\n") + 7, 2, "Esc\n");
                               return edited;
                           }()}}) {
        const server::Verdict v = server::verifyRecording(c.record, c.recording);
        EXPECT_TRUE(v.flagged) << c.what;
        EXPECT_FALSE(v.reason.empty()) << c.what;
    }
}

TEST(HallOfFame, RankedByTheReplayTheEditedOneFlagged) {
    Hall h;
    h.add(finished("000000000000000a", golden("level-up")), golden("level-up"), h.alice);
    h.add(finished("000000000000000b", golden("shoot-and-kick")), golden("shoot-and-kick"), h.bob);
    h.add(finished("000000000000000c", golden("items-mood-yoga")), golden("items-mood-yoga"), h.alice);
    // A recording edited by hand after the game: it now runs on to another end.
    GameRecord edited = finished("000000000000000d", golden("level-up"));
    h.add(edited, golden("shoot-and-kick"), h.bob);
    // Its record edited too, to claim a winning game with many points.
    GameRecord boasted = finished("000000000000000e", golden("level-up"));
    boasted.figures.outcome = "victory";
    boasted.figures.points = 99999;
    h.add(boasted, golden("level-up"), h.bob);
    h.add(finished("000000000000000f", golden("shoot-and-kick")), golden("shoot-and-kick"), 0);  // anonymous
    // A true victory, but of the character for trying the game out (level
    // 66, every figure at 20): marked, on no board.
    h.add(finished("0000000000000011", golden("victory")), golden("victory"), h.bob);
    h.add(finished("0000000000000012", golden("victory")), golden("victory"), h.bob, server::kDailyBoard,
          server::dayNumber(std::time(nullptr)) - 1);

    const nlohmann::json board = h.hall();
    ASSERT_EQ(board["entries"].size(), 3u) << board.dump();
    std::vector<std::string> ranked = Hall::ids(board);
    std::sort(ranked.begin(), ranked.end());
    EXPECT_EQ(ranked, (std::vector<std::string>{"000000000000000a", "000000000000000b", "000000000000000c"}));
    EXPECT_EQ(board["entries"][0]["seeded"], true);
    EXPECT_EQ(board["entries"][0]["place"], 1);
    for (std::size_t i = 1; i < 3; ++i) {
        EXPECT_EQ(board["entries"][i]["outcome"], "quit");
        EXPECT_GE(board["entries"][i - 1]["points"].get<int>(), board["entries"][i]["points"].get<int>());
    }
    for (const char* id : {"000000000000000d", "000000000000000e"}) {
        const auto v = h.store->verdict(id);
        ASSERT_TRUE(v) << id;
        EXPECT_TRUE(v->flagged) << id;
    }
    EXPECT_FALSE(h.store->verdict("000000000000000b")->flagged);
    for (const char* id : {"0000000000000011", "0000000000000012"}) {
        const auto v = h.store->verdict(id);
        ASSERT_TRUE(v) << id;
        EXPECT_FALSE(v->flagged) << v->reason;
        EXPECT_TRUE(v->testCharacter) << id;
    }
    EXPECT_FALSE(h.store->verdict("000000000000000a")->testCharacter);
    EXPECT_TRUE(h.hall("?board=daily")["entries"].empty());

    // Per race and profession, from the replay's figures.
    const std::string race = board["entries"][0]["race"];
    const nlohmann::json ofRace = h.hall("?race=" + race);
    EXPECT_FALSE(ofRace["entries"].empty());
    for (const auto& e : ofRace["entries"]) EXPECT_EQ(e["race"], race);
    EXPECT_TRUE(h.hall("?race=Nobody")["entries"].empty());
    const std::string profession = board["entries"][1]["profession"];
    EXPECT_FALSE(h.hall("?profession=" + profession)["entries"].empty());

    // A race with letters beyond ASCII, as the page's query sends it (the
    // game names the dwarf "Kaapio"); a value that is no query text matches
    // nothing.
    GameRecord dwarf = finished("0000000000000010", golden("level-up"));
    h.add(dwarf, golden("level-up"), h.bob);
    server::Verdict checked = *h.store->verdict("000000000000000c");
    checked.figures.race = "Kaapio";
    h.store->saveVerdict(dwarf.id, checked);
    EXPECT_EQ(Hall::ids(h.hall("?race=K%C3%A4%C3%A4pi%C3%B6")), std::vector<std::string>{dwarf.id});
    EXPECT_EQ(Hall::ids(h.hall("?race=dwarf")), std::vector<std::string>{dwarf.id});
    EXPECT_EQ(h.hall("?race=K%C3%A4%C3%A4pi%C3%B6")["entries"][0]["race"], "Kaapio");
    EXPECT_EQ(h.hall("?race=K%C3%A").dump(), h.hall("").dump()) << "a broken value is no filter";
    h.store->setHidden(h.bob, true);
    ranked = Hall::ids(h.hall());
    std::sort(ranked.begin(), ranked.end());
    EXPECT_EQ(ranked, (std::vector<std::string>{"000000000000000a", "000000000000000c"}));
    h.store->setHidden(h.bob, false);

    h.store->setHidden(h.alice, true);
    ranked = Hall::ids(h.hall());
    std::sort(ranked.begin(), ranked.end());
    EXPECT_EQ(ranked, (std::vector<std::string>{"000000000000000b", "0000000000000010"}));
}

TEST(HallOfFame, TheDailyBoardAndItsRecordingsKeptBackForTheDay) {
    Hall h;
    const std::int64_t today = server::dayNumber(std::time(nullptr));
    h.add(finished("00000000000000a1", golden("items-mood-yoga")), golden("items-mood-yoga"), h.alice,
          server::kDailyBoard, today);
    h.add(finished("00000000000000a2", golden("shoot-and-kick")), golden("shoot-and-kick"), h.bob, server::kDailyBoard,
          today - 1);
    h.add(finished("00000000000000a3", golden("level-up")), golden("level-up"), h.bob);

    EXPECT_EQ(Hall::ids(h.hall("?board=daily")), (std::vector<std::string>{"00000000000000a2", "00000000000000a1"}));
    EXPECT_EQ(Hall::ids(h.hall("?board=daily&day=" + server::dayText(today - 1))),
              std::vector<std::string>{"00000000000000a2"});
    EXPECT_EQ(h.hall("?board=daily")["entries"][0]["seeded"], false);
    EXPECT_EQ(Hall::ids(h.hall("?board=free")), std::vector<std::string>{"00000000000000a3"});
    EXPECT_EQ(h.send(http::verb::get, "/api/hall?board=nosuch").result(), http::status::bad_request);
    EXPECT_EQ(h.send(http::verb::get, "/api/hall?board=daily&day=2026-13-01").result(), http::status::bad_request);

    // Today's daily recording: hidden from others, not from its player.
    EXPECT_EQ(h.send(http::verb::get, "/api/games/00000000000000a1/recording").result(), http::status::forbidden);
    EXPECT_EQ(h.send(http::verb::get, "/api/games/00000000000000a1/frames").result(), http::status::forbidden);
    EXPECT_EQ(h.send(http::verb::get, "/api/games/00000000000000a2/recording").body(), golden("shoot-and-kick"));
    EXPECT_EQ(h.send(http::verb::get, "/api/games/00000000000000a3/frames").result(), http::status::ok);
    // A page of frames is bounded, and says how many the whole replay has.
    const auto page = nlohmann::json::parse(h.send(http::verb::get, "/api/games/00000000000000a3/frames?from=2&count=3").body());
    EXPECT_EQ(page["from"], 2);
    EXPECT_EQ(page["steps"].size(), 3u);
    EXPECT_GT(page["total"].get<int>(), 5);
    for (const char* bad : {"?count=501", "?count=0", "?from=x", "?from=-1"})
        EXPECT_EQ(h.send(http::verb::get, std::string("/api/games/00000000000000a3/frames") + bad).result(),
                  http::status::bad_request)
            << bad;
    const std::string own = "vimba_session=" + std::string(64, 'c');
    h.store->createSession(server::sessionTokenHash(std::string(64, 'c')), h.alice, std::time(nullptr) + 60);
    EXPECT_EQ(h.send(http::verb::get, "/api/games/00000000000000a1/recording", "", own).body(), golden("items-mood-yoga"));
}

}  // namespace
