// Runs played in the browser and sent afterwards: the server's replay checks
// a whole one and ranks it on the offline board (never on the free or the
// daily board), where the hall's API shows it; one edited to run on past its
// end, or with a key changed, is kept flagged and not ranked; a cut one, no
// recording, a copy, or a run from no account is refused.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "players_fixture.hpp"

namespace {

using namespace players_test;
using http::status;
using http::verb;
using nlohmann::json;

std::string fileText(const std::string& file) {
    std::ifstream in(file);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}
std::string golden(const std::string& name) { return fileText(std::string(GOLDEN_DIR) + "/" + name + ".rec"); }
// Aino, a hobbit fighter, dies on level 2 with 6 points at its last key
// (turn 62), from a fixed clock.
std::string deathRun() { return fileText(DEATH_RUN); }

struct Runs : PlayersFixture {
    std::string alice = cookieOf(send(verb::post, "/api/register", R"({"name":"Alice","password":"correct horse"})"));

    server::Response sendRun(const std::string& recording, const std::string& cookie) {
        return send(verb::post, "/api/me/offline-runs", json{{"recording", recording}}.dump(), cookie);
    }
    json hall(const std::string& board) {
        return json::parse(send(verb::get, "/api/hall?board=" + board).body());
    }
};

TEST(OfflineRuns, AWholeRunIsRankedOnTheOfflineBoard) {
    Runs r;
    const std::string death = deathRun();
    const server::Response sent = r.sendRun(death, r.alice);
    ASSERT_EQ(sent.result(), status::created) << sent.body();
    const json answer = json::parse(sent.body());
    EXPECT_EQ(answer["flagged"], false) << answer.dump();
    EXPECT_EQ(answer["ranked"], true) << answer.dump();
    EXPECT_EQ(answer["outcome"], "death");
    EXPECT_EQ(answer["points"], 6);
    const std::string id = answer["game"];

    const json board = r.hall("offline");
    ASSERT_EQ(board["entries"].size(), 1u) << board.dump();
    const json& entry = board["entries"][0];
    EXPECT_EQ(entry["game"], id);
    EXPECT_EQ(entry["player"], "Alice");
    EXPECT_EQ(entry["outcome"], "death");
    EXPECT_EQ(entry["race"], "Hobitti");
    EXPECT_EQ(entry["profession"], "Taistelija");
    EXPECT_EQ(entry["level"], 2);
    EXPECT_EQ(entry["points"], 6);
    EXPECT_EQ(entry["turns"], 62);
    EXPECT_EQ(entry["offline"], true);
    EXPECT_EQ(entry["seeded"], true);
    for (const char* other : {"free", "daily"}) EXPECT_TRUE(r.hall(other)["entries"].empty()) << other;
    // Kept as the server's own finished games are: its record, its
    // recording, and in the player's own list.
    const auto record = r.games->find(id);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->status, server::GameStatus::finished);
    EXPECT_EQ(r.recordings->read(id), death);
    const json mine = json::parse(r.send(verb::get, "/api/me/games", "", r.alice).body());
    ASSERT_EQ(mine["games"].size(), 1u) << mine.dump();
    EXPECT_EQ(mine["games"][0]["board"], "offline");
    EXPECT_EQ(mine["games"][0]["outcome"], "death");
}

// The test character's runs pass the check but are never ranked.
TEST(OfflineRuns, TheTestCharactersRunIsCheckedButNotRanked) {
    Runs r;
    const std::string victory = golden("victory");
    const server::Response sent = r.sendRun(victory, r.alice);
    ASSERT_EQ(sent.result(), status::created) << sent.body();
    const json answer = json::parse(sent.body());
    EXPECT_EQ(answer["flagged"], false) << answer.dump();
    EXPECT_EQ(answer["ranked"], false) << answer.dump();
    EXPECT_EQ(answer["outcome"], "victory");
    const auto verdict = r.store->verdict(answer["game"]);
    ASSERT_TRUE(verdict);
    EXPECT_FALSE(verdict->flagged) << verdict->reason;
    EXPECT_TRUE(verdict->testCharacter);
    const auto owner = r.store->owner(answer["game"]);
    ASSERT_TRUE(owner);
    EXPECT_EQ(owner->board, server::kOfflineBoard);
    for (const char* board : {"offline", "free", "daily"}) EXPECT_TRUE(r.hall(board)["entries"].empty()) << board;
}

TEST(OfflineRuns, EditedRunsAreFlaggedAndWrongOnesRefused) {
    Runs r;
    const std::string death = deathRun();
    ASSERT_TRUE(death.ends_with(" 2\n"));
    const std::string cut = death.substr(0, death.size() - 3) + "\n";
    std::string keyChanged = death;
    // A step of the character's made another: the run goes another way and
    // ends well before its last key.
    const std::size_t step = keyChanged.find(" 2 7 3 4 1 1 6 h ");
    ASSERT_NE(step, std::string::npos);
    keyChanged.replace(step + 6, 3, " 1 ");
    // A letter typed and rubbed out in the name: another run, as good.
    std::string retyped = death;
    const std::size_t name = retyped.find(" o Enter");
    ASSERT_NE(name, std::string::npos);
    retyped.replace(name, 2, " o x Backspace");
    ASSERT_EQ(r.sendRun(death, r.alice).result(), status::created);
    struct Case {
        const char* what;
        std::string body;
        std::string cookie;
        status expected;
        bool flagged;
    };
    const auto run = [](const std::string& recording) { return json{{"recording", recording}}.dump(); };
    for (const Case& c : {Case{"keys after its end", run(death + "6\n6\n"), r.alice, status::created, true},
                          Case{"a key changed", run(keyChanged), r.alice, status::created, true},
                          Case{"the name retyped", run(retyped), r.alice, status::created, false},
                          Case{"cut before its end", run(cut), r.alice,
                               status::unprocessable_entity, false},
                          Case{"paused with Esc", run(golden("litsi")), r.alice, status::unprocessable_entity, false},
                          Case{"no recording", run("victory\n"), r.alice, status::unprocessable_entity, false},
                          Case{"sent again", run(death), r.alice, status::unprocessable_entity, false},
                          Case{"no recording field", R"({"text":"x"})", r.alice, status::bad_request, false},
                          Case{"no account", run(golden("litsi")), "", status::unauthorized, false}}) {
        const server::Response answer = r.send(verb::post, "/api/me/offline-runs", c.body, c.cookie);
        EXPECT_EQ(answer.result(), c.expected) << c.what << ": " << answer.body();
        if (answer.result() == status::created) {
            const json body = json::parse(answer.body());
            EXPECT_EQ(body["flagged"], c.flagged) << c.what;
            EXPECT_EQ(body["ranked"], !c.flagged) << c.what;
            EXPECT_EQ(body.value("reason", "").empty(), !c.flagged) << c.what;
            EXPECT_EQ(r.store->verdict(body["game"])->flagged, c.flagged) << c.what;
        }
    }
    // The board ranks the two good runs, and no edited one.
    const json board = r.hall("offline");
    ASSERT_EQ(board["entries"].size(), 2u) << board.dump();
    for (const json& e : board["entries"]) EXPECT_EQ(e["points"], 6) << e.dump();
}

}  // namespace
