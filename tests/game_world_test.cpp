// The world setup and the room rolls, replayed draw by draw from the same
// generator state.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <utility>

#include "game_fixture.hpp"

namespace {

using con::R;
using game::Phase;
using game::Room;

// The test object carries the game g and the generator rng from GameFixture. googletest builds a
// new World for each TEST_F, so a level or seed set in one test is not carried to the next through
// it.
struct World : testing::Test, GameFixture {};

TEST_F(World, SetupPutsThePlayerOnTheWestDoorOfTheStartRoom) {
    rng.x = 0x123456;
    // A copy of the generator taken before the call. Drawing from ref leaves rng alone, so both
    // start from one state and must also end in one.
    con::Rng ref = rng;
    ASSERT_EQ(game::worldSetup(g), Phase::roomEntry);
    const double row = R(ref, 10) + 1;
    const double col = R(ref, 10) + 1;
    // This seed must not roll the start room itself. If it did, the setup would draw the goal
    // again and the two draws replayed here would be too few.
    ASSERT_FALSE(row == 1 && col == 1);
    EXPECT_EQ(g.state.player.row, 5);
    EXPECT_EQ(g.state.player.col, 1);
    EXPECT_EQ(g.state.world.roomRow, 1);
    EXPECT_EQ(g.state.world.roomCol, 1);
    EXPECT_EQ(g.state.world.goalRow, row);
    EXPECT_EQ(g.state.world.goalCol, col);
    // Equal states at the end show that the setup drew as many numbers as the replay, which the
    // goal alone would not show.
    EXPECT_EQ(rng.x, ref.x);
}

TEST_F(World, GoalRollOfTheStartRoomIsDrawnAgainWhole) {
    // A state whose next two R(10) are both 0.
    con::Rng start;
    // The loop has no upper bound and stops at the first state that fits. Each x gets its own
    // probe, so the draws made to test a state do not alter the x that is kept.
    for (std::uint32_t x = 0;; ++x) {
        con::Rng probe{x};
        const double a = R(probe, 10);
        const double b = R(probe, 10);
        if (a == 0 && b == 0) {
            start.x = x;
            break;
        }
    }
    rng = start;
    game::worldSetup(g);
    con::Rng ref = start;
    // These two draws are the zeros searched for. They give row 0 + 1 and column 0 + 1, the start
    // room, and are thrown away.
    R(ref, 10);
    R(ref, 10);
    double row = 0;
    double col = 0;
    // Row and column are both drawn again, even if only one of them would have to change. The loop
    // also covers a second roll of room 1, 1 straight after the first.
    do {
        row = R(ref, 10) + 1;
        col = R(ref, 10) + 1;
    } while (row == 1 && col == 1);
    EXPECT_EQ(g.state.world.goalRow, row);
    EXPECT_EQ(g.state.world.goalCol, col);
    EXPECT_EQ(rng.x, ref.x);
}

// The colours of the table that are rolled: (slot, kind) -> (n, offset) of
// R(n) + offset. Slot 5's kind 3 takes the player's colour instead.
const std::map<std::pair<int, int>, std::pair<double, double>> kRolledColours = {
    {{2, 6}, {15, 1}}, {{3, 6}, {15, 1}}, {{4, 2}, {15, 1}}, {{4, 6}, {15, 1}}, {{5, 2}, {15, 1}},
    {{6, 2}, {15, 1}}, {{6, 6}, {15, 1}}, {{7, 2}, {15, 1}}, {{7, 6}, {15, 1}}, {{8, 2}, {15, 0}},
    {{8, 6}, {2, 7}},  {{9, 2}, {15, 1}}, {{9, 5}, {30, 1}}, {{9, 6}, {15, 1}},
};

// The room the rolls must give, with the colours of fixed rows taken from
// the room under test (checked by name elsewhere).
Room replayRoom(con::Rng& ref, double level, double iq, double playerColour, const Room& actual) {
    Room e;
    const double a = R(ref, 13);
    const double b = R(ref, iq);
    // The size is drawn only if the test passes, so a wrong condition would shift every later roll
    // as well. With level 1 and iq 6, b is at most 5: a = 1 passes with 6 > 5, while a = 2 fails
    // with 6 > 6.
    if (b + level > a + 4) e.pileSize = R(ref, 4) + 1;
    e.pileRow = R(ref, 4) + 2;
    e.pileCol = R(ref, 4) + 2;
    e.fireRow = R(ref, 7) + 2;
    e.fireCol = R(ref, 7) + 2;
    const double fuel = R(ref, level);
    const double spent = R(ref, 12);
    // Both rolls are drawn before the comparison, whatever its result. Fuel 15 less 11 leaves 4,
    // while fuel 5 less 5 is below 1 and means no fire.
    e.fireFuel = fuel - spent < 1 ? 0 : fuel - spent;
    // All kinds are drawn before the first health, so the two loops cannot be merged without
    // changing the order of draws. At level 12 a draw of 0.7 gives floor(2.1) + 1 = 3.
    for (auto& m : e.monsters) m.kind = std::min(6.0, std::floor(con::nextRandom(ref) * level / 4) + 1);
    // Health is a multiple of the kind: at level 12 a monster of kind 3 gets 3 to 36 in steps of
    // 3.
    for (auto& m : e.monsters) m.health = (R(ref, level) + 1) * m.kind;
    for (int slot = 1; slot <= game::kSlots; ++slot) {
        auto& m = e.monsters[slot - 1];
        const auto rolled = kRolledColours.find({slot, static_cast<int>(m.kind)});
        // Only a pair found in the table uses up a number. Slot 8 of kind 6, for one, gets R(2) +
        // 7, so 7 or 8. A colour copied from the actual room matches itself later and proves
        // nothing there.
        if (rolled != kRolledColours.end())
            m.color = R(ref, rolled->second.first) + rolled->second.second;
        else if (slot == 5 && m.kind == 3)
            m.color = playerColour;
        else
            m.color = actual.monsters[slot - 1].color;
    }
    for (auto& m : e.monsters) {
        // Here the column is drawn before the row, the reverse of the pile and the fire.
        m.col = R(ref, 19) + 2;
        m.row = R(ref, 7) + 2;
    }
    return e;
}

// Names and glyphs are not compared here, so the tests that care about them check them on their
// own.
void expectRoom(const Room& actual, const Room& e) {
    EXPECT_EQ(actual.pileSize, e.pileSize);
    EXPECT_EQ(actual.pileRow, e.pileRow);
    EXPECT_EQ(actual.pileCol, e.pileCol);
    EXPECT_EQ(actual.fireRow, e.fireRow);
    EXPECT_EQ(actual.fireCol, e.fireCol);
    EXPECT_EQ(actual.fireFuel, e.fireFuel);
    for (int slot = 1; slot <= game::kSlots; ++slot) {
        SCOPED_TRACE(testing::Message() << "slot " << slot);
        const auto& m = actual.monsters[slot - 1];
        const auto& x = e.monsters[slot - 1];
        EXPECT_EQ(m.kind, x.kind);
        EXPECT_EQ(m.health, x.health);
        EXPECT_EQ(m.color, x.color);
        EXPECT_EQ(m.col, x.col);
        EXPECT_EQ(m.row, x.row);
    }
}

TEST_F(World, LevelOneRoomHoldsOnlyKindOneMonstersOfHealthOneAndNoFire) {
    struct Expect {
        const char* name;
        const char* glyph;
        float color;
    };
    const Expect kindOne[] = {
        {"pokemoni", "0", 4}, {"lepakko", "B", 8},   {"hiiri", "r", 7}, {"teletappi", "t", 2}, {"titinalle", "b", 15},
        {"lepakko", "B", 8},  {"rotta", "r", 8},     {"lepakko", "B", 8}, {"rotta", "r", 8},
    };
    // At level 1 a quarter of a draw below 1 has floor 0, so each kind is 1. R(1) can only be 0,
    // which makes each health (0 + 1) * 1 and leaves no fuel for a fire.
    g.state.player.level = 1;
    g.state.player.iq = 6;
    for (std::uint32_t seed : {0x000000u, 0x4A0000u, 0xFFFF00u, 0x777777u}) {
        rng.x = seed;
        con::Rng ref = rng;
        ASSERT_EQ(game::roomEntry(g), Phase::turnStart);
        const Room& room = g.state.room;
        expectRoom(room, replayRoom(ref, 1, 6, 0, room));
        EXPECT_EQ(rng.x, ref.x);
        EXPECT_EQ(room.fireFuel, 0);
        for (int slot = 1; slot <= game::kSlots; ++slot) {
            const auto& m = room.monsters[slot - 1];
            EXPECT_EQ(m.kind, 1);
            EXPECT_EQ(m.health, 1);
            EXPECT_EQ(m.name, kindOne[slot - 1].name);
            EXPECT_EQ(m.glyph, kindOne[slot - 1].glyph);
            EXPECT_EQ(m.color, kindOne[slot - 1].color);
            EXPECT_GE(m.col, 2);
            EXPECT_LE(m.col, 20);
            EXPECT_GE(m.row, 2);
            EXPECT_LE(m.row, 8);
        }
    }
}

TEST_F(World, HighLevelKindsAreCutToSixAndOnlyRolledColoursDraw) {
    const char* kindSix[] = {"Herra Tomu", "litsi", "litsi", "Sampomonsteri", "Hammaspeikko",
                             "Pekko",      "Kaupparatsu", "superlitsi", "kaaosmaagi"};
    const char kindSixGlyph[] = {'B', 'L', 'L', 'S', '*', 'P', 'R', '.', 'M'};
    g.state.player.level = 40;
    // A negative iq must not upset the order of draws. Even b = -3 would pass the pile test, as 37
    // is more than the largest a + 4, which is 16.
    g.state.player.iq = -3;
    bool cut = false;
    // The step gives 50 seeds spread over the values below 0x1000000.
    for (std::uint32_t seed = 0; seed < 0x1000000; seed += 0x051F0B) {
        rng.x = seed;
        con::Rng ref = rng;
        game::roomEntry(g);
        const Room& room = g.state.room;
        expectRoom(room, replayRoom(ref, 40, -3, 0, room));
        EXPECT_EQ(rng.x, ref.x);
        // At level 17 and above the pile test always passes.
        EXPECT_GE(room.pileSize, 1);
        for (int slot = 1; slot <= game::kSlots; ++slot) {
            const auto& m = room.monsters[slot - 1];
            if (m.kind != 6) continue;
            cut = true;
            EXPECT_EQ(m.name, kindSix[slot - 1]);
            EXPECT_EQ(m.glyph, std::string(1, kindSixGlyph[slot - 1]));
        }
    }
    // Without this the test would also pass if no monster of kind 6 had turned up and no name had
    // been compared.
    EXPECT_TRUE(cut);
}

TEST_F(World, CloneTakesThePlayersColourAtTheRoll) {
    // Level 12 is enough for kind 3, since a draw of 2/3 or more gives floor(2) + 1.
    g.state.player.level = 12;
    g.state.player.iq = 4;
    g.state.player.glyphColor = 14;
    bool sawClone = false;
    for (std::uint32_t seed = 0; seed < 0x1000000 && !sawClone; seed += 0x0A0B01) {
        rng.x = seed;
        con::Rng ref = rng;
        game::roomEntry(g);
        expectRoom(g.state.room, replayRoom(ref, 12, 4, 14, g.state.room));
        EXPECT_EQ(rng.x, ref.x);
        // Index 4 is slot 5, the one slot where replayRoom takes the player's colour for kind 3.
        const auto& clone = g.state.room.monsters[4];
        if (clone.kind != 3) continue;
        sawClone = true;
        EXPECT_EQ(clone.name, "klooni");
        EXPECT_EQ(clone.glyph, std::string(1, '\x02'));
        EXPECT_EQ(clone.color, 14);
    }
    EXPECT_TRUE(sawClone);
}

TEST_F(World, FireBurnsWhenItsFuelRollWinsAndNothingOfTheOldRoomStays) {
    g.state.player.level = 20;
    g.state.player.iq = 10;
    g.state.room.monsters[0].name = "old";
    // No roll gives 7, as the largest pile is 3 + 1, so a size left over from the old room would
    // be noticed.
    g.state.room.pileSize = 7;
    bool sawFire = false;
    for (std::uint32_t seed = 0; seed < 0x1000000 && !sawFire; seed += 0x00C351) {
        rng.x = seed;
        con::Rng ref = rng;
        game::roomEntry(g);
        expectRoom(g.state.room, replayRoom(ref, 20, 10, 0, g.state.room));
        sawFire = g.state.room.fireFuel > 0;
    }
    EXPECT_TRUE(sawFire);
    // expectRoom passes over names, so the planted one needs its own check.
    EXPECT_NE(g.state.room.monsters[0].name, "old");
    EXPECT_LE(g.state.room.pileSize, 4);
}

}  // namespace
