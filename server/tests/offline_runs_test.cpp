// Runs played in the browser and sent afterwards: the server's replay checks
// a whole one and keeps it on the offline board (never on the free or the
// daily board); one edited to run on past its end, or with a key changed, is kept
// flagged and not ranked; a cut one, no recording, a copy, or a run from no
// account is refused.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "players_fixture.hpp"

namespace {

using namespace players_test;
using http::status;
using http::verb;
using nlohmann::json;

std::string golden(const std::string& name) {
    std::ifstream in(std::string(GOLDEN_DIR) + "/" + name + ".rec");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

struct Runs : PlayersFixture {
    std::string alice = cookieOf(send(verb::post, "/api/register", R"({"name":"Alice","password":"correct horse"})"));

    server::Response sendRun(const std::string& recording, const std::string& cookie) {
        return send(verb::post, "/api/me/offline-runs", json{{"recording", recording}}.dump(), cookie);
    }
    json hall(const std::string& board) {
        return json::parse(send(verb::get, "/api/hall?board=" + board).body());
    }
};

// Every golden game that ends is the test character's, which the boards
// leave out: the verdict shows what the board would rank.
TEST(OfflineRuns, AWholeRunIsCheckedAndKeptOnTheOfflineBoard) {
    Runs r;
    const std::string victory = golden("victory");
    const server::Response sent = r.sendRun(victory, r.alice);
    ASSERT_EQ(sent.result(), status::created) << sent.body();
    const json answer = json::parse(sent.body());
    EXPECT_EQ(answer["flagged"], false) << answer.dump();
    EXPECT_EQ(answer["ranked"], false) << answer.dump();
    EXPECT_EQ(answer["outcome"], "victory");
    const std::string id = answer["game"];
    const auto verdict = r.store->verdict(id);
    ASSERT_TRUE(verdict);
    EXPECT_FALSE(verdict->flagged) << verdict->reason;
    EXPECT_TRUE(verdict->testCharacter);
    EXPECT_EQ(verdict->figures.outcome, "victory");
    const auto owner = r.store->owner(id);
    ASSERT_TRUE(owner);
    EXPECT_EQ(owner->board, server::kOfflineBoard);
    // The same game with a letter typed and rubbed out in the name: another
    // run, as good.
    std::string retyped = victory;
    const std::size_t name = retyped.find(" X Enter");
    ASSERT_NE(name, std::string::npos);
    retyped.replace(name, 2, " X x Backspace");
    const server::Response again = r.sendRun(retyped, r.alice);
    ASSERT_EQ(again.result(), status::created);
    EXPECT_EQ(json::parse(again.body())["flagged"], false);

    for (const char* board : {"offline", "free", "daily"}) EXPECT_TRUE(r.hall(board)["entries"].empty()) << board;
    // Kept as the server's own finished games are: its record and recording.
    const auto record = r.games->find(id);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->status, server::GameStatus::finished);
    EXPECT_EQ(r.recordings->read(id), victory);
}

TEST(OfflineRuns, EditedRunsAreFlaggedAndWrongOnesRefused) {
    Runs r;
    const std::string victory = golden("victory");
    const std::string lastKey = victory.substr(victory.rfind('\n', victory.size() - 2) + 1);
    std::string keyChanged = victory;
    // A character's first step made another: the run goes another way and
    // ends before its last key.
    const std::size_t step = keyChanged.find(" 4 ");
    ASSERT_NE(step, std::string::npos);
    keyChanged.replace(step, 3, " 6 ");
    ASSERT_EQ(r.sendRun(victory, r.alice).result(), status::created);
    struct Case {
        const char* what;
        std::string body;
        std::string cookie;
        status expected;
    };
    const auto run = [](const std::string& recording) { return json{{"recording", recording}}.dump(); };
    for (const Case& c : {Case{"keys after its end", run(victory + "6\n6\n"), r.alice, status::created},
                          Case{"a key changed", run(keyChanged), r.alice, status::created},
                          Case{"cut before its end", run(victory.substr(0, victory.size() - lastKey.size())), r.alice,
                               status::unprocessable_entity},
                          Case{"paused with Esc", run(golden("litsi")), r.alice, status::unprocessable_entity},
                          Case{"no recording", run("victory\n"), r.alice, status::unprocessable_entity},
                          Case{"sent again", run(victory), r.alice, status::unprocessable_entity},
                          Case{"no recording field", R"({"text":"x"})", r.alice, status::bad_request},
                          Case{"no account", run(golden("litsi")), "", status::unauthorized}}) {
        const server::Response answer = r.send(verb::post, "/api/me/offline-runs", c.body, c.cookie);
        EXPECT_EQ(answer.result(), c.expected) << c.what << ": " << answer.body();
        if (answer.result() == status::created) {
            const json body = json::parse(answer.body());
            EXPECT_EQ(body["flagged"], true) << c.what;
            EXPECT_EQ(body["ranked"], false) << c.what;
            EXPECT_FALSE(body.value("reason", "").empty()) << c.what;
            EXPECT_TRUE(r.store->verdict(body["game"])->flagged) << c.what;
        }
    }
}

}  // namespace
