// Command keys, the four moves with their door and wall lines, door crossings,
// and the push back after the monster phase.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "console/keys.hpp"
#include "game_fixture.hpp"

namespace {

using game::Phase;
namespace keys = con::keys;

// These tests check the turn as a chain of phases, where each step returns the phase to run next.
// A command key leads to a move or an action; a move normally goes on to the monster phase and
// then to the square check, which either ends the turn or sends the player back through bumpBack
// and the opposite move. The key stored in the game state links the two ends, because bumpBack
// reads it to choose the way back. Single phases are tested first, mostly with the player set
// straight onto a square, and runTurn then follows whole turns.
struct CommandScene : GameFixture {
    CommandScene() {
        parkAllMonsters();
    }

    // No check is made, so tests can also use wall squares and the squares just outside a door,
    // such as row 0, where a move through the door ends.
    void placePlayer(float row, float col) {
        g.state.player.row = row;
        g.state.player.col = col;
    }

    // Runs phases from `first` until the turn ends (or a room is entered, or
    // the game quits) and returns every phase run, the last one included.
    std::vector<Phase> runTurn(Phase first) {
        std::vector<Phase> trace;
        Phase phase = first;
        while (phase != Phase::turnStart && phase != Phase::roomEntry && phase != Phase::quit) {
            trace.push_back(phase);
            // A push back that never leaves its square would loop for good. After more than 40
            // recorded phases the test is marked as failed and the loop ends, so the run does not
            // hang.
            if (trace.size() > 40) {
                ADD_FAILURE() << "the turn never ends";
                break;
            }
            phase = game::step(g, phase);
        }
        // The phase that ends the loop is recorded but not run. Expected traces therefore finish
        // with turnStart or roomEntry, and a room change stops before the new room is set up.
        trace.push_back(phase);
        return trace;
    }
};

// Each TEST_F gets one scene, and the loops inside it reuse that scene, so a case has to reset
// whatever an earlier case may have changed.
struct CommandTest : ::testing::Test, CommandScene {};

TEST_F(CommandTest, CommandKeysGoToTheirActions) {
    struct Case {
        std::string key;
        Phase next;
    };
    const Case cases[] = {
        {keys::esc, Phase::quit},       {"5", Phase::monsterPhase},     {".", Phase::monsterPhase},
        {"8", Phase::moveUp},           {keys::up, Phase::moveUp},      {"4", Phase::moveLeft},
        {keys::left, Phase::moveLeft},  {"6", Phase::moveRight},        {keys::right, Phase::moveRight},
        {"2", Phase::moveDown},         {keys::down, Phase::moveDown},
    };
    for (const Case& c : cases) {
        term.script(c.key);
        // Arrow and function keys need not be printable, so a failure shows the code of the key's
        // last character.
        EXPECT_EQ(game::commandRead(g), c.next) << "key " << int(c.key.back());
        // The key is kept exactly as it was read, digit or arrow, because bumpBack looks at it
        // later in the turn.
        EXPECT_EQ(g.state.key, c.key);
    }
    EXPECT_TRUE(term.tones().empty());
}

TEST_F(CommandTest, OtherKeysBeepAndCostNoTurn) {
    // The comma is in this list because no pile lies under the player here; the comma test below
    // covers the other case.
    const std::string others[] = {"x", ",", "9", "0", "1", "/", "i", keys::function(2), keys::home};
    g.state.player.turn = 7;
    for (const std::string& key : others) {
        const auto tonesBefore = term.tones().size();
        term.script(key);
        // The result is commandRead again, so the player is simply asked once more. No turn is
        // counted and nothing is drawn from the generator.
        EXPECT_EQ(game::commandRead(g), Phase::commandRead) << key;
        ASSERT_EQ(term.tones().size(), tonesBefore + 1) << key;
        EXPECT_EQ(term.tones().back().frequency, 44);
        EXPECT_DOUBLE_EQ(term.tones().back().seconds, con::kTickSeconds);
    }
    EXPECT_EQ(g.state.player.turn, 7);
    EXPECT_EQ(rng.x, con::Rng{}.x);
}

// Letters work in both cases and the moves have a digit and an arrow each. An accepted key must
// not beep, which is checked once after the loop.
TEST_F(CommandTest, EveryCommandKeyLeadsToItsAction) {
    const std::pair<std::string, Phase> commands[] = {
        {"a", Phase::shoot},         {"A", Phase::shoot},         {keys::esc, Phase::quit},
        {"5", Phase::monsterPhase},  {".", Phase::monsterPhase},  {"s", Phase::spellMenu},
        {"S", Phase::spellMenu},     {"z", Phase::spellMenu},     {"Z", Phase::spellMenu},
        {"8", Phase::moveUp},        {keys::up, Phase::moveUp},   {"4", Phase::moveLeft},
        {keys::left, Phase::moveLeft}, {"6", Phase::moveRight},   {keys::right, Phase::moveRight},
        {"2", Phase::moveDown},      {keys::down, Phase::moveDown}, {"u", Phase::useMenu},
        {"U", Phase::useMenu},       {"k", Phase::spinKick},      {"K", Phase::spinKick},
        {"j", Phase::yoga},          {"J", Phase::yoga},          {"t", Phase::moodScreen},
        {"T", Phase::moodScreen},
    };
    for (const auto& [key, phase] : commands) {
        term.script(key);
        EXPECT_EQ(game::commandRead(g), phase) << key;
        EXPECT_EQ(g.state.key, key);
    }
    EXPECT_TRUE(term.tones().empty());
}

TEST_F(CommandTest, CommaPicksUpOnlyOnANonEmptyPileUnderThePlayer) {
    struct Case {
        float pileSize, pileRow, pileCol;
        Phase next;
    };
    auto& p = g.state.player;
    p.row = 4;
    p.col = 6;
    // The pile must hold something and match both row and column. The last three cases each break
    // one condition: an empty pile on the right square, a pile one column off, and a pile one row
    // off.
    const Case cases[] = {
        {1, 4, 6, Phase::pickUp},
        {4, 4, 6, Phase::pickUp},
        {0, 4, 6, Phase::commandRead},
        {2, 4, 7, Phase::commandRead},
        {2, 3, 6, Phase::commandRead},
    };
    for (const Case& c : cases) {
        g.state.room.pileSize = c.pileSize;
        g.state.room.pileRow = c.pileRow;
        g.state.room.pileCol = c.pileCol;
        const auto tonesBefore = term.tones().size();
        term.script(",");
        EXPECT_EQ(game::commandRead(g), c.next) << c.pileSize << " at " << c.pileRow << "," << c.pileCol;
        // A refused comma beeps once like an unknown key, and an accepted one is silent.
        EXPECT_EQ(term.tones().size(), tonesBefore + (c.next == Phase::commandRead ? 1 : 0));
    }
}

TEST_F(CommandTest, MovesFollowTheirDoorAndWallLines) {
    struct Case {
        Phase move;
        float row, col;
        Phase next;
        float endRow, endCol;
    };
    // The floor is rows 2 to 8 and columns 2 to 20, with doors at 1,11, 9,11, 5,1 and 5,21. A move
    // into a wall leaves the player in place but still gives the monsters their phase. Stepping
    // onto a door ends the turn without one, and the next step outward goes to roomChange. Moves
    // along a wall line are not stopped: from 5,1 up the player lands on 4,1, and squareCheck has
    // to send them back.
    const Case cases[] = {
        // up: along the floor, into the wall, onto and through the north door
        {Phase::moveUp, 5, 7, Phase::monsterPhase, 4, 7},
        {Phase::moveUp, 2, 10, Phase::monsterPhase, 2, 10},
        {Phase::moveUp, 2, 11, Phase::turnStart, 1, 11},
        {Phase::moveUp, 1, 11, Phase::roomChange, 0, 11},
        {Phase::moveUp, 3, 11, Phase::monsterPhase, 2, 11},
        {Phase::moveUp, 5, 1, Phase::monsterPhase, 4, 1},
        {Phase::moveUp, 5, 21, Phase::monsterPhase, 4, 21},
        // down
        {Phase::moveDown, 5, 7, Phase::monsterPhase, 6, 7},
        {Phase::moveDown, 8, 12, Phase::monsterPhase, 8, 12},
        {Phase::moveDown, 8, 11, Phase::turnStart, 9, 11},
        {Phase::moveDown, 9, 11, Phase::roomChange, 10, 11},
        {Phase::moveDown, 7, 11, Phase::monsterPhase, 8, 11},
        {Phase::moveDown, 4, 1, Phase::monsterPhase, 5, 1},
        // left
        {Phase::moveLeft, 5, 7, Phase::monsterPhase, 5, 6},
        {Phase::moveLeft, 4, 2, Phase::monsterPhase, 4, 2},
        {Phase::moveLeft, 5, 3, Phase::monsterPhase, 5, 2},
        {Phase::moveLeft, 5, 2, Phase::turnStart, 5, 1},
        {Phase::moveLeft, 5, 1, Phase::roomChange, 5, 0},
        {Phase::moveLeft, 1, 11, Phase::monsterPhase, 1, 10},
        // right
        {Phase::moveRight, 5, 7, Phase::monsterPhase, 5, 8},
        {Phase::moveRight, 6, 20, Phase::monsterPhase, 6, 20},
        {Phase::moveRight, 5, 19, Phase::monsterPhase, 5, 20},
        {Phase::moveRight, 5, 20, Phase::turnStart, 5, 21},
        {Phase::moveRight, 5, 21, Phase::roomChange, 5, 22},
        {Phase::moveRight, 1, 10, Phase::monsterPhase, 1, 11},
    };
    for (const Case& c : cases) {
        placePlayer(c.row, c.col);
        EXPECT_EQ(game::step(g, c.move), c.next) << int(c.move) << " from " << c.row << "," << c.col;
        EXPECT_EQ(g.state.player.row, c.endRow) << int(c.move) << " from " << c.row << "," << c.col;
        EXPECT_EQ(g.state.player.col, c.endCol) << int(c.move) << " from " << c.row << "," << c.col;
    }
    // None of the moves draws from the generator.
    EXPECT_EQ(rng.x, con::Rng{}.x);
}

TEST_F(CommandTest, RoomChangeEntersTheOppositeDoorOfTheWrappedNeighbour) {
    struct Case {
        float row, col, roomRow, roomCol;
        float endRow, endCol, endRoomRow, endRoomCol;
    };
    // The player's square just outside the room tells which door was used. Row 0 puts the player
    // on row 9 of the room to the north. Room numbers run from 1 to 10 and wrap, so north of row 1
    // is row 10 and east of column 10 is column 1. Going south from 9 to 10 shows that the wrap
    // does not come one room early. The coordinate across the direction of travel stays the same.
    const Case cases[] = {
        {0, 11, 1, 4, 9, 11, 10, 4},   // north out of the top row of the world
        {0, 11, 6, 6, 9, 11, 5, 6},
        {5, 22, 6, 10, 5, 1, 6, 1},    // east off the right edge
        {5, 22, 6, 3, 5, 1, 6, 4},
        {5, 0, 3, 1, 5, 21, 3, 10},    // west off the left edge
        {10, 11, 10, 7, 1, 11, 1, 7},  // south off the bottom edge
        {10, 11, 2, 7, 1, 11, 3, 7},
        {10, 11, 9, 7, 1, 11, 10, 7},
    };
    for (const Case& c : cases) {
        placePlayer(c.row, c.col);
        g.state.world.roomRow = c.roomRow;
        g.state.world.roomCol = c.roomCol;
        g.state.message = " vanha";
        EXPECT_EQ(game::roomChange(g), Phase::roomEntry);
        EXPECT_EQ(g.state.player.row, c.endRow);
        EXPECT_EQ(g.state.player.col, c.endCol);
        EXPECT_EQ(g.state.world.roomRow, c.endRoomRow) << c.row << "," << c.col;
        EXPECT_EQ(g.state.world.roomCol, c.endRoomCol) << c.row << "," << c.col;
        // The old message is replaced and not added to.
        EXPECT_EQ(g.state.message, "Astut uuteen huoneeseen");
    }
}

TEST_F(CommandTest, SquareCheckSendsBackFromWallsAndLivingMonsters) {
    struct Case {
        float row, col;
        Phase next;
    };
    // Every square on the outer lines sends the player back except the four doors. The squares on
    // either side of each door are listed to show that the opening is one square wide, and 2,2 and
    // 8,20 are the opposite corners of the floor.
    const Case squares[] = {
        {1, 10, Phase::bumpBack}, {1, 12, Phase::bumpBack}, {1, 11, Phase::turnStart},
        {9, 10, Phase::bumpBack}, {9, 12, Phase::bumpBack}, {9, 11, Phase::turnStart},
        {4, 1, Phase::bumpBack},  {6, 1, Phase::bumpBack},  {5, 1, Phase::turnStart},
        {4, 21, Phase::bumpBack}, {6, 21, Phase::bumpBack}, {5, 21, Phase::turnStart},
        {1, 1, Phase::bumpBack},  {9, 21, Phase::bumpBack}, {2, 2, Phase::turnStart},
        {8, 20, Phase::turnStart},
    };
    for (const Case& c : squares) {
        placePlayer(c.row, c.col);
        EXPECT_EQ(game::squareCheck(g), c.next) << c.row << "," << c.col;
    }

    placePlayer(3, 5);
    // Slot 7 is index 6, since the array counts from zero. Using a later slot shows that the check
    // looks past the first monster. A monster blocks only with health above zero and on the very
    // same square, so each condition is switched in turn.
    auto& slot7 = g.state.room.monsters[6];
    slot7.row = 3;
    slot7.col = 5;
    slot7.health = 0;
    EXPECT_EQ(game::squareCheck(g), Phase::turnStart) << "a dead monster is no obstacle";
    slot7.health = 1;
    EXPECT_EQ(game::squareCheck(g), Phase::bumpBack);
    slot7.col = 6;
    EXPECT_EQ(game::squareCheck(g), Phase::turnStart);
}

TEST_F(CommandTest, BumpBackMakesTheOppositeMove) {
    struct Case {
        std::string key;
        Phase next;
    };
    // bumpBack only names the opposite move; the move itself runs as the next phase. Keys that are
    // no direction have no opposite, so the turn ends with the player where they stand.
    const Case cases[] = {
        {"8", Phase::moveDown},        {keys::up, Phase::moveDown},   {"4", Phase::moveRight},
        {keys::left, Phase::moveRight}, {"6", Phase::moveLeft},        {keys::right, Phase::moveLeft},
        {"2", Phase::moveUp},          {keys::down, Phase::moveUp},   {"5", Phase::turnStart},
        {"a", Phase::turnStart},       {"i", Phase::turnStart},
    };
    placePlayer(4, 6);
    for (const Case& c : cases) {
        g.state.key = c.key;
        EXPECT_EQ(game::bumpBack(g), c.next) << c.key;
        // The key must survive, because the move back is followed by another square check, which
        // can call bumpBack again and needs the same direction.
        EXPECT_EQ(g.state.key, c.key);
    }
}

// A bolt or an earthquake can leave the player on a wall square from which
// the move back lands on that very square; the push back must stop there.
TEST_F(CommandTest, BumpBackStopsWhereTheMoveBackWouldNotLeaveTheWall) {
    struct Case {
        float row, col;
        std::string key;
        Phase next;
    };
    // Take 2,1 with the key for down. The way back is up, but row 2 stops an upward move there, so
    // the player would stay on the wall and squareCheck would send them back again without end.
    // Ending the turn breaks that circle. From 3,1 the same key still moves up, to 2,1, and only
    // then stops. The other stopping cases are the same at the remaining ends of the walls.
    const Case cases[] = {
        {2, 1, "2", Phase::turnStart},           {2, 21, keys::down, Phase::turnStart},
        {8, 1, "8", Phase::turnStart},           {8, 21, "8", Phase::turnStart},
        {1, 2, "6", Phase::turnStart},           {9, 2, keys::right, Phase::turnStart},
        {1, 20, "4", Phase::turnStart},          {9, 20, "4", Phase::turnStart},
        // moves back that do leave the square still run
        {1, 1, "2", Phase::moveUp},              {4, 1, "8", Phase::moveDown},
        {1, 10, "4", Phase::moveRight},          {1, 12, "6", Phase::moveLeft},
        {9, 10, "4", Phase::moveRight},          {3, 1, "2", Phase::moveUp},
        // inside the room a push back runs as it always does
        {2, 5, "2", Phase::moveUp},              {8, 5, "8", Phase::moveDown},
    };
    for (const Case& c : cases) {
        placePlayer(c.row, c.col);
        g.state.key = c.key;
        EXPECT_EQ(game::bumpBack(g), c.next) << c.row << "," << c.col << " key " << int(c.key.back());
    }
}

TEST_F(CommandTest, TurnsThroughTheWholePhaseChain) {
    struct Case {
        const char* what;
        float row, col;
        std::string key;
        std::vector<Phase> trace;
        float endRow, endCol;
        // Each case starts in room column 3, so only the walk through the east door has to give
        // another value.
        float endRoomCol = 3;
    };
    // A move onto a door frame costs two monster phases, one for the step and one for the way
    // back. Running into the south wall costs one, because the player never left the floor and
    // squareCheck finds nothing wrong. Going through the door skips the monster phase altogether.
    const Case cases[] = {
        {"up along the west door's frame and back", 5, 1, "8",
         {Phase::commandRead, Phase::moveUp, Phase::monsterPhase, Phase::squareCheck, Phase::bumpBack,
          Phase::moveDown, Phase::monsterPhase, Phase::squareCheck, Phase::turnStart},
         5, 1},
        {"left along the north door's frame and back", 1, 11, "4",
         {Phase::commandRead, Phase::moveLeft, Phase::monsterPhase, Phase::squareCheck, Phase::bumpBack,
          Phase::moveRight, Phase::monsterPhase, Phase::squareCheck, Phase::turnStart},
         1, 11},
        {"into the south wall", 8, 4, keys::down,
         {Phase::commandRead, Phase::moveDown, Phase::monsterPhase, Phase::squareCheck, Phase::turnStart},
         8, 4},
        {"onto the north door", 2, 11, "8", {Phase::commandRead, Phase::moveUp, Phase::turnStart}, 1, 11},
        {"through the east door", 5, 21, "6",
         {Phase::commandRead, Phase::moveRight, Phase::roomChange, Phase::roomEntry}, 5, 1, 4},
        {"wait", 4, 4, "5", {Phase::commandRead, Phase::monsterPhase, Phase::squareCheck, Phase::turnStart},
         4, 4},
        {"an unknown key, then a move", 4, 4, "x",
         {Phase::commandRead, Phase::commandRead, Phase::moveRight, Phase::monsterPhase, Phase::squareCheck,
          Phase::turnStart},
         4, 5},
    };
    for (const Case& c : cases) {
        placePlayer(c.row, c.col);
        g.state.world.roomRow = 3;
        g.state.world.roomCol = 3;
        term.script(c.key);
        // An unknown key leads back to commandRead, which needs a second key to finish the turn,
        // so a move to the right follows it.
        if (c.key == "x") term.script("6");
        EXPECT_EQ(runTurn(Phase::commandRead), c.trace) << c.what;
        EXPECT_EQ(g.state.player.row, c.endRow) << c.what;
        EXPECT_EQ(g.state.player.col, c.endCol) << c.what;
        EXPECT_EQ(g.state.world.roomCol, c.endRoomCol) << c.what;
    }
}

TEST_F(CommandTest, BumpingIntoAMonsterPushesBackUnlessItDied) {
    auto& p = g.state.player;
    p.dexterity = 1;
    p.strength = 1;
    p.health = 50;
    p.maxHealth = 50;
    p.level = 1;
    // With dexterity 1 the player's roll adds nothing, so mood alone carries the blow, and
    // strength 1 keeps it too weak to kill the monster with 100 health.
    p.mood = 3;  // the blow always lands: a = 4 against d = 1
    auto& m = g.state.room.monsters[0];
    m.name = "pokemoni";
    m.kind = 1;
    m.row = 3;
    m.col = 5;

    struct Case {
        float monsterHealth;
        std::vector<Phase> trace;
        float endCol;
    };
    // The fight takes place in the monster phase, before squareCheck. With 100 health the monster
    // is still alive there, so the player goes back to column 4 and a second monster phase
    // follows. With 1 health it is dead by then, and the player keeps column 5.
    const Case cases[] = {
        {100,
         {Phase::commandRead, Phase::moveRight, Phase::monsterPhase, Phase::squareCheck, Phase::bumpBack,
          Phase::moveLeft, Phase::monsterPhase, Phase::squareCheck, Phase::turnStart},
         4},
        {1, {Phase::commandRead, Phase::moveRight, Phase::monsterPhase, Phase::squareCheck, Phase::turnStart}, 5},
    };
    for (const Case& c : cases) {
        placePlayer(3, 4);
        m.health = c.monsterHealth;
        // The monster is put back beside the player for each case, so nothing an earlier monster
        // phase did to its column or health carries over.
        m.col = 5;
        term.script("6");
        EXPECT_EQ(runTurn(Phase::commandRead), c.trace) << c.monsterHealth;
        EXPECT_EQ(p.col, c.endCol);
        EXPECT_EQ(p.row, 3);
    }
}

TEST_F(CommandTest, AMonsterMovedOntoThePlayerAfterAWaitLeavesThePlayerThere) {
    placePlayer(4, 4);
    auto& m = g.state.room.monsters[0];
    // 200 health keeps the monster alive through the phase, so squareCheck still finds it on the
    // player's square.
    m.health = 200;
    m.kind = 1;
    m.name = "pokemoni";
    m.row = 4;
    m.col = 4;
    g.state.player.dexterity = 1;
    g.state.player.strength = 1;
    g.state.player.health = 50;
    g.state.player.maxHealth = 50;
    term.script("5");
    // The stored key is 5, which has no opposite direction, so bumpBack ends the turn at once.
    // There is no move and no second monster phase, and player and monster go on sharing the
    // square.
    const std::vector<Phase> expected = {Phase::commandRead, Phase::monsterPhase, Phase::squareCheck,
                                         Phase::bumpBack, Phase::turnStart};
    EXPECT_EQ(runTurn(Phase::commandRead), expected);
    EXPECT_EQ(g.state.player.row, 4);
    EXPECT_EQ(g.state.player.col, 4);
}

}  // namespace
