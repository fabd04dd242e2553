// The monster phase: movement, the special monsters, the melee exchange and
// the monsters' own attacks. Expected values are worked out from the raw
// generator values the phase must draw, in the order it must draw them.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "game/melee.hpp"
#include "game_fixture.hpp"

namespace {

using game::Phase;

// Scene shared by the tests below: the monsters are parked with kind 1 and the player stands at
// (5, 10) with known scores. It is kept apart from the gtest class so that a table test can build
// a fresh scene for each row, with its own generator and message.
struct MonsterScene : GameFixture {
    MonsterScene() {
        parkAllMonsters();
        for (auto& m : g.state.room.monsters) m.kind = 1;
        auto& p = g.state.player;
        p.row = 5;
        p.col = 10;
        // With dexterity and strength 1 the draws taken from them are R(1) = 0 whatever the
        // generator gives, so hits and misses can be worked out by hand. A test that raises either
        // score must choose its generator state.
        p.dexterity = 1;
        p.strength = 1;
        p.level = 1;
        p.health = 20;
        p.maxHealth = 20;
        p.iq = 5;
        p.mood = 0;
        p.profession = game::Profession::varas;
        // A known starting square for the fire, so that a test can tell whether the chaos roll
        // moved it.
        g.state.room.fireRow = 3;
        g.state.room.fireCol = 4;
    }
};

// Gives the tests that need only one scene its members directly, through g, rng and term.
struct MonsterTest : ::testing::Test, MonsterScene {};

TEST_F(MonsterTest, MonstersCloseInOneStepPerAxisAndStopNextToThePlayer) {
    struct Case {
        float row, col, health, endRow, endCol;
    };
    // Each axis is stepped on its own, and only when the distance on it is more than one. From (8,
    // 13) toward (5, 10) both differ by 3, giving (7, 12); from (9, 10) only the row differs,
    // giving (8, 10).
    const Case cases[] = {
        {8, 13, 5, 7, 12},  // three away on both axes: two away
        {2, 7, 5, 3, 8},
        {6, 11, 5, 6, 11},  // diagonal neighbour stays
        {4, 9, 5, 4, 9},
        {9, 10, 5, 8, 10},
        {5, 12, 5, 5, 11},
        {5, 10, 0, 5, 10},  // dead on the player's square: no move, no fight
        {5, 20, 0, 5, 19},  // dead monsters move too
    };
    for (int i = 0; i < 8; ++i) put(i + 1, "otus", cases[i].health, cases[i].row, cases[i].col);

    EXPECT_EQ(game::monsterPhase(g), Phase::squareCheck);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(slot(i + 1).row, cases[i].endRow) << "slot " << i + 1;
        EXPECT_EQ(slot(i + 1).col, cases[i].endCol) << "slot " << i + 1;
    }
    // The whole phase makes this one port write, even when no monster fights.
    const std::vector<std::pair<int, int>> motorOff = {{0x3F2, 0x0A}};
    EXPECT_EQ(term.ports(), motorOff);
    // Walking draws nothing. The monster that ends at (5, 11) beside the player does not attack
    // either, since an attack would take two draws and leave a message.
    EXPECT_EQ(rng.x, con::Rng{}.x);
    EXPECT_EQ(g.state.message, "");
}

// The same name acts differently by slot: both shots cost one health, but only slot 3 jumps, so
// the two draws are its row and its column.
TEST_F(MonsterTest, LitsiInSlotsTwoAndThreeEachShoot) {
    g.state.player.col = 1;  // on the west door, where a jumping monster cannot land
    put(2, "litsi", 3, 2, 2);
    put(3, "litsi", 3, 8, 20);
    // Looks at the coming draws without using them up. It has to run before the phase, which
    // advances the same generator.
    const auto r = nextDraws(rng, 2);

    EXPECT_EQ(game::monsterPhase(g), Phase::squareCheck);
    EXPECT_EQ(g.state.player.health, 18);
    EXPECT_EQ(slot(2).row, 3);  // slot 2 only walks
    EXPECT_EQ(slot(2).col, 2);
    // The jump replaces whatever the walk did: R(7) + 2 gives rows 2 to 8 and R(19) + 2 gives
    // columns 2 to 20.
    EXPECT_EQ(slot(3).row, R(r[0], 7) + 2);
    EXPECT_EQ(slot(3).col, R(r[1], 19) + 2);
    EXPECT_EQ(g.state.message, " litsi ampuu salamalla litsi ampuu salamalla");
    EXPECT_EQ(rng.x, advanced(con::Rng{}, 2).x);
}

// Each row is either a dead special monster in its own slot or a living one in a slot where its
// name means nothing. One step from (3, 3) brings them to (4, 2), off the player's row, so no
// melee or attack can blur the result.
TEST_F(MonsterTest, SpecialMonstersActOnlyAliveAndInTheirOwnSlot) {
    g.state.player.col = 1;
    put(2, "litsi", 0, 3, 3);
    put(3, "superlitsi", 4, 3, 3);
    put(4, "Sampomonsteri", 0, 3, 3);
    put(5, "litsi", 4, 3, 3);
    put(8, "litsi", 4, 3, 3);
    put(9, "kaaosmaagi", 0, 3, 3);

    EXPECT_EQ(game::monsterPhase(g), Phase::squareCheck);
    EXPECT_EQ(g.state.player.health, 20);
    EXPECT_EQ(g.state.message, "");
    EXPECT_EQ(rng.x, con::Rng{}.x);
}

// The bolt's start, direction and range are stored in the state and the phase returns boltFlight
// at once, which leaves the melee undone.
TEST_F(MonsterTest, SampomonsteriAimsABoltFromItsSquareAndEndsThePhase) {
    g.state.player.level = 7;
    g.state.message = "alku";
    put(4, "Sampomonsteri", 9, 3, 3);
    put(1, "otus", 5, 5, 10);  // on the player's square, yet no melee follows
    const auto r = nextDraws(rng, 2);

    EXPECT_EQ(game::monsterPhase(g), Phase::boltFlight);
    const auto& b = g.state.bolt;
    EXPECT_EQ(b.row, 4);  // it has stepped toward the player first
    EXPECT_EQ(b.col, 4);
    // R(3) - 1 gives -1, 0 or 1 on each axis, so a bolt that stands still is possible. The row is
    // drawn before the column.
    EXPECT_EQ(b.rowStep, R(r[0], 3) - 1);
    EXPECT_EQ(b.colStep, R(r[1], 3) - 1);
    // The range is the player's level, not anything of the monster's.
    EXPECT_EQ(b.range, 7);
    EXPECT_EQ(g.state.message, "alku Sampomonsteri ampuu salamalla ");
    EXPECT_EQ(slot(1).health, 5);
    EXPECT_EQ(rng.x, advanced(con::Rng{}, 2).x);
}

// The order of the draws is jump row, jump column, then damage. R(15) lies between 0 and 14, so a
// shot may cost nothing.
TEST_F(MonsterTest, SuperlitsiJumpsAndShoots) {
    g.state.player.col = 1;
    put(8, "superlitsi", 6, 2, 2);
    const auto r = nextDraws(rng, 3);

    EXPECT_EQ(game::monsterPhase(g), Phase::squareCheck);
    EXPECT_EQ(slot(8).row, R(r[0], 7) + 2);
    EXPECT_EQ(slot(8).col, R(r[1], 19) + 2);
    EXPECT_EQ(g.state.player.health, 20 - R(r[2], 15));
    EXPECT_EQ(g.state.message, "superlitsi ampuu salamalla");
    EXPECT_EQ(rng.x, advanced(con::Rng{}, 3).x);
}

// The chaos roll belongs to the slot: any living monster there uses up the draw, but only a
// kaaosmaagi jumps first and lets the roll take effect. A roll of 10 ends the phase with an
// earthquake, and one below 5 moves the fire.
TEST_F(MonsterTest, SlotNineRollsChaosWhateverItIs) {
    enum class Chaos { ten, low, middle, any };
    struct Case {
        const char* name;
        float health;
        Chaos roll;
        Phase next;
        // Draws of the special step alone: two for the jump, one for the roll and three more for
        // the fire. The melee's draws are added where the generator is checked.
        int draws;
        bool jumps, fireMoves;
    };
    const Case cases[] = {
        {"kaaosmaagi", 5, Chaos::ten, Phase::earthquake, 3, true, false},
        {"kaaosmaagi", 5, Chaos::low, Phase::squareCheck, 6, true, true},
        {"kaaosmaagi", 5, Chaos::middle, Phase::squareCheck, 3, true, false},
        {"rotta", 5, Chaos::ten, Phase::squareCheck, 1, false, false},
        {"rotta", 5, Chaos::low, Phase::squareCheck, 1, false, false},
        {"kaaosmaagi", 0, Chaos::any, Phase::squareCheck, 0, false, false},
    };
    for (const Case& c : cases) {
        MonsterScene f;
        f.g.state.player.col = 1;
        f.put(9, c.name, c.health, 3, 3);
        // A living monster on the player's square shows whether step 5 ran.
        f.put(1, "otus", 1, 5, 1);
        // The jump comes before the roll, so the roll is the third draw for a kaaosmaagi and the
        // first for the others.
        const int rollAt = c.jumps ? 2 : 0;
        f.rng = stateWhere(3, [&](const std::vector<double>& r) {
            const double roll = R(r[rollAt], 10) + 1;
            switch (c.roll) {
                case Chaos::ten: return roll == 10;
                case Chaos::low: return roll < 5;
                case Chaos::middle: return roll >= 5 && roll < 10;
                case Chaos::any: return true;
            }
            return false;
        });
        const con::Rng start = f.rng;
        const auto r = nextDraws(start, 6);

        EXPECT_EQ(game::monsterPhase(f.g), c.next) << c.name;
        // The monster on the player's square costs four draws for an exchange in which both miss.
        // They are absent after an earthquake, which shows that the phase returned before the
        // melee.
        const bool meleeRan = c.next == Phase::squareCheck;
        EXPECT_EQ(f.rng.x, advanced(start, c.draws + (meleeRan ? 4 : 0)).x) << c.name;
        // The earthquake roll also raises iq by 20, from 5 to 25.
        EXPECT_EQ(f.g.state.player.iq, c.next == Phase::earthquake ? 25 : 5) << c.name;
        if (c.jumps) {
            EXPECT_EQ(f.slot(9).row, R(r[0], 7) + 2);
            EXPECT_EQ(f.slot(9).col, R(r[1], 19) + 2);
        } else {
            EXPECT_EQ(f.slot(9).row, 4) << "only walked";
            EXPECT_EQ(f.slot(9).col, 2);
        }
        const auto& room = f.g.state.room;
        if (c.fireMoves) {
            EXPECT_EQ(room.fireCol, R(r[4], 19) + 2);
            // The fire's row is the sum of two draws with the column drawn between them: first
            // R(7) + 2, then the column, then R(4) + 1 on top. Swapping any of these changes the
            // picture for the same generator state.
            EXPECT_EQ(room.fireRow, R(r[5], 4) + (R(r[3], 7) + 2) + 1);
        } else {
            EXPECT_EQ(room.fireRow, 3) << c.name;
            EXPECT_EQ(room.fireCol, 4) << c.name;
        }
    }
}

// Setting a bolt does not stop the special monsters in the later slots. Slots 8 and 9 still act,
// and only then is the next phase chosen, with the earthquake ahead of the bolt.
TEST_F(MonsterTest, AllSpecialMonstersActInSlotOrderAndTheEarthquakeBeatsTheBolt) {
    // Draws: slot 3 jump (0, 1), bolt steps (2, 3), slot 8 jump and shot
    // (4, 5, 6), slot 9 jump (7, 8), chaos (9), on a low roll the fire (10-12).
    enum class Chaos { ten, low, middle };
    struct Case {
        Chaos roll;
        Phase next;
        int draws;
    };
    const Case cases[] = {
        {Chaos::ten, Phase::earthquake, 10},
        {Chaos::low, Phase::boltFlight, 13},
        {Chaos::middle, Phase::boltFlight, 10},
    };
    for (const Case& c : cases) {
        MonsterScene f;
        f.g.state.player.col = 1;  // on the west door: nobody lands on it or next to it on its row
        f.g.state.player.level = 6;
        f.put(2, "litsi", 5, 2, 2);
        f.put(3, "litsi", 5, 2, 2);
        f.put(4, "Sampomonsteri", 5, 3, 3);
        f.put(8, "superlitsi", 5, 2, 2);
        f.put(9, "kaaosmaagi", 5, 2, 2);
        // The chaos roll is the tenth draw here, after 2 for slot 3, 2 for the bolt, 3 for slot 8
        // and 2 for slot 9's jump.
        f.rng = stateWhere(10, [&](const std::vector<double>& r) {
            const double roll = R(r[9], 10) + 1;
            switch (c.roll) {
                case Chaos::ten: return roll == 10;
                case Chaos::low: return roll < 5;
                case Chaos::middle: return roll >= 5 && roll < 10;
            }
            return false;
        });
        const con::Rng start = f.rng;
        const auto r = nextDraws(start, 13);

        EXPECT_EQ(game::monsterPhase(f.g), c.next);
        EXPECT_EQ(f.rng.x, advanced(start, c.draws).x);
        // The texts are joined as they are, and their spaces differ: litsi begins with one,
        // Sampomonsteri has one on both sides and superlitsi has none.
        EXPECT_EQ(f.g.state.message,
                  " litsi ampuu salamalla litsi ampuu salamalla Sampomonsteri ampuu salamalla superlitsi ampuu "
                  "salamalla");
        EXPECT_EQ(f.g.state.player.health, 20 - 1 - 1 - R(r[6], 15));
        EXPECT_EQ(f.g.state.player.iq, c.roll == Chaos::ten ? 25 : 5);
        EXPECT_EQ(f.slot(3).row, R(r[0], 7) + 2);
        EXPECT_EQ(f.slot(3).col, R(r[1], 19) + 2);
        // The bolt is filled in even when the earthquake wins, so its fields are checked for every
        // roll.
        const auto& b = f.g.state.bolt;
        EXPECT_EQ(b.row, 4);  // from the square it has walked to
        EXPECT_EQ(b.col, 2);
        EXPECT_EQ(b.rowStep, R(r[2], 3) - 1);
        EXPECT_EQ(b.colStep, R(r[3], 3) - 1);
        EXPECT_EQ(b.range, 6);
        EXPECT_EQ(f.slot(8).row, R(r[4], 7) + 2);
        EXPECT_EQ(f.slot(8).col, R(r[5], 19) + 2);
        EXPECT_EQ(f.slot(9).row, R(r[7], 7) + 2);
        EXPECT_EQ(f.slot(9).col, R(r[8], 19) + 2);
        const auto& room = f.g.state.room;
        EXPECT_EQ(room.fireCol, c.roll == Chaos::low ? R(r[11], 19) + 2 : 4);
        EXPECT_EQ(room.fireRow, c.roll == Chaos::low ? R(r[12], 4) + (R(r[10], 7) + 2) + 1 : 3);
    }
}

TEST_F(MonsterTest, LivingMonstersOnThePlayersSquareFightInSlotOrder) {
    // Dexterity 1 and health 1 make every draw R(1) = 0: both sides miss.
    put(2, "toka", 1, 5, 10);
    // Placed second but fights first: the order is that of the slots.
    put(1, "eka", 1, 5, 10);
    EXPECT_EQ(game::monsterPhase(g), Phase::squareCheck);
    EXPECT_EQ(g.state.message, " huidot mihin sattuu eka hosuu  huidot mihin sattuu toka huitoo mihin sattuu ");
    EXPECT_EQ(rng.x, advanced(con::Rng{}, 8).x);
}

// The melee looks at positions after the special monsters have moved. The six draws are two for
// the jump and four for an exchange in which both miss.
TEST_F(MonsterTest, AMonsterThatJumpsOntoThePlayerFightsAtOnce) {
    put(3, "litsi", 1, 2, 2);
    rng = stateWhere(2, [](const std::vector<double>& r) { return R(r[0], 7) + 2 == 5 && R(r[1], 19) + 2 == 10; });
    const con::Rng start = rng;

    EXPECT_EQ(game::monsterPhase(g), Phase::squareCheck);
    EXPECT_EQ(g.state.message, " litsi ampuu salamalla hosut liikaa litsi huitelee pahasti ohi ");
    EXPECT_EQ(rng.x, advanced(start, 6).x);
}

TEST_F(MonsterTest, OnlyANeighbourOnThePlayersRowLineAttacks) {
    struct Case {
        float playerRow, playerCol, row, col, health;
        bool attacks;
    };
    // Being next to the player is not enough. The attackers stand where row and column are the
    // same number as the player's row, such as (5, 5) beside (5, 6) or (5, 4), while (5, 7) beside
    // (5, 6) stays quiet.
    const Case cases[] = {
        {5, 6, 5, 5, 3, true},
        {5, 4, 5, 5, 3, true},
        {4, 5, 4, 4, 3, true},
        {5, 6, 5, 7, 3, false},
        {5, 6, 4, 5, 3, false},
        {5, 6, 6, 5, 3, false},
        {5, 6, 5, 5, 0, false},  // dead
        {5, 5, 5, 5, 0, false},  // dead on the player's square: no fight at all
        {3, 9, 3, 2, 3, false},  // walks to (3, 3): on the line but far away
    };
    for (const Case& c : cases) {
        MonsterScene f;
        f.g.state.player.row = c.playerRow;
        f.g.state.player.col = c.playerCol;
        // Slot 2 writes its text whether or not the blow lands, so the message shows that an
        // attack took place without depending on the draws.
        f.put(2, "otus", c.health, c.row, c.col);
        EXPECT_EQ(game::monsterPhase(f.g), Phase::squareCheck);
        EXPECT_EQ(f.g.state.message, c.attacks ? "otus lyo " : "") << c.row << "," << c.col;
        EXPECT_EQ(f.rng.x, advanced(con::Rng{}, c.attacks ? 2 : 0).x) << c.row << "," << c.col;
    }
}

// A blow lands only when the attacker's score is the greater, a > d for the player and d2 > a2 for
// the monster, so equal scores miss. Each slot has its own wording, and slots 5 and 8 start the
// message anew instead of adding to "alku".
TEST_F(MonsterTest, ExchangesWhereTheDrawsAreAllZero) {
    // Dexterity 1 and monster health 1: a = 1 + mood, d = 1 (slot 6: 0),
    // a2 = 1 - mood, d2 = kind.
    struct Case {
        int slot;
        float mood;
        std::string message;
        float monsterHealth, points;
    };
    const Case cases[] = {
        {1, 0, "alku huidot mihin sattuu otus hosuu ", 1, 0},
        {2, 0, "alku huidot mihin sattuu otus huitoo mihin sattuu ", 1, 0},
        {3, 0, "alku hosut liikaa otus huitelee pahasti ohi ", 1, 0},
        {4, 0, "alku ohi huitaisit otus hosuu ohi ", 1, 0},
        {5, 0, " lyot ohi otus lyo ohi ", 1, 0},
        {6, 0, "alku lyot otusa otus huitaisee ohi ", 0, 1},  // a defence roll of 0 is hit by 1
        {7, 0, "alku ohi huidoit ", 1, 0},                    // d2 = a2: no text
        {7, -1, "alku ohi huidoit  ohi meni otuslta", 1, 0},
        {8, 0, "otus lyo ohi ", 1, 0},
        {9, 0, "alku et osunut otus ei osunut ", 1, 0},
    };
    for (const Case& c : cases) {
        MonsterScene f;
        f.g.state.message = "alku";
        f.g.state.player.mood = c.mood;
        f.put(c.slot, "otus", 1, 5, 10);
        // Called directly, so that the slot decides the rules without the phase's walk or special
        // actions, such as the chaos roll of slot 9.
        game::meleeExchange(f.g, c.slot);
        EXPECT_EQ(f.g.state.message, c.message) << "slot " << c.slot;
        EXPECT_EQ(f.slot(c.slot).health, c.monsterHealth) << "slot " << c.slot;
        EXPECT_EQ(f.g.state.player.points, c.points) << "slot " << c.slot;
        EXPECT_EQ(f.g.state.player.health, 20) << "slot " << c.slot;
        // The order is attack, defence, the damage if the blow lands, then the monster's two
        // scores. A miss skips the damage draw, hence 4 draws against 5.
        EXPECT_EQ(f.rng.x, advanced(con::Rng{}, c.points > 0 ? 5 : 4).x) << "slot " << c.slot;
    }
}

TEST_F(MonsterTest, AKilledMonsterStillStrikesBackWithItsNewHealth) {
    // Mood 3 makes the blow land (a = 4 against d = 1) and leaves the monster
    // at 1 - 0 - 1 - 3 = -3, so a2 = -1 and d2 = R(-3) + kind. With kind 3 it
    // always hits back; with kind 1 it misses when R(-3) is -2 or -3, which
    // the old health (R(1) + 1 = 1) would never give.
    struct Case {
        int slot;
        float kind;
        bool lowRoll;
        std::string message;
        bool hits;
    };
    // After the blow a2 is R(1) + 1 - 3 - 1 + 2 = -1 in effect, as 1 - mood gives -2 plus nothing
    // else drawn.
    const Case cases[] = {
        {1, 3, false, " lyot otusa otus tirvaisee sinua ", true},
        {8, 3, false, " lyot otusia otus tirvaisee sinua ", true},
        {1, 1, true, " lyot otusa otus hosuu ", false},
    };
    for (const Case& c : cases) {
        MonsterScene f;
        f.g.state.player.mood = 3;
        f.g.state.player.health = 10;
        f.put(c.slot, "otus", 1, 5, 10).kind = c.kind;
        // The fifth draw is the monster's attack score, after the player's attack, its defence,
        // the damage and the player's defence.
        if (c.lowRoll) f.rng = stateWhere(5, [](const std::vector<double>& r) { return R(r[4], -3) <= -2; });
        const con::Rng start = f.rng;
        const auto r = nextDraws(start, 6);

        game::meleeExchange(f.g, c.slot);
        EXPECT_EQ(f.slot(c.slot).health, -3);
        EXPECT_EQ(f.g.state.player.points, 1);
        // The wound is drawn from the health left after the blow, so it is R(-3) + 1. That is zero
        // or less for any draw above 0, and the player then ends at 10 or more.
        EXPECT_EQ(f.g.state.player.health, c.hits ? 10 - (R(r[5], -3) + 1) : 10) << "slot " << c.slot;
        EXPECT_EQ(f.g.state.message, c.message);
        EXPECT_EQ(f.rng.x, advanced(start, c.hits ? 6 : 5).x);
    }
}

TEST_F(MonsterTest, SlotFourWoundsInSixths) {
    // The player misses (a = 1); a2 = 1 while d2 = R(60) + 2, so the monster hits.
    const auto r = nextDraws(rng, 5);
    // The two rules agree for very small draws, where both give 0, and the test would then prove
    // nothing. At 0.5 they are far apart: 30 + 1 = 31 against 5 + 1 = 6.
    ASSERT_NE(R(r[4], 60), std::floor(r[4] * 60 / 6)) << "pick a state that tells the rules apart";
    struct Case {
        int slot;
        std::string message;
        double damage;
    };
    const Case cases[] = {
        {4, " ohi huitaisit otus tirvaisee sinua ", std::floor(r[4] * 60 / 6) + 1},
        {1, " huidot mihin sattuu otus tirvaisee sinua ", R(r[4], 60) + 1},
    };
    for (const Case& c : cases) {
        MonsterScene f;
        // Kind 2 makes the monster's score at least 2 against the player's 1, so it hits on any
        // draw. Its health of 60 sets the size of the wound.
        f.put(c.slot, "otus", 60, 5, 10).kind = 2;
        game::meleeExchange(f.g, c.slot);
        EXPECT_EQ(f.g.state.message, c.message);
        EXPECT_EQ(f.g.state.player.health, 20 - c.damage) << "slot " << c.slot;
        EXPECT_EQ(f.slot(c.slot).health, 60);
        EXPECT_EQ(f.rng.x, advanced(con::Rng{}, 5).x);
    }
}

TEST_F(MonsterTest, TaistelijaDrawsAPerLevelBonus) {
    // The bonus draw comes second; with r >= 0.5 it is worth 1 at level 8
    // and nothing at level 4. Against health 1 that decides the blow.
    const con::Rng start = stateWhere(2, [](const std::vector<double>& r) { return r[1] >= 0.5; });
    struct Case {
        game::Profession profession;
        float level;
        std::string message;
        int draws;
    };
    // Six draws are the usual four, the bonus and the damage. At level 4 the bonus is drawn but
    // worth 0, so the blow misses and the damage draw falls away; a varas never draws the bonus.
    const Case cases[] = {
        {game::Profession::taistelija, 8, " lyot otusa otus hosuu ", 6},
        {game::Profession::taistelija, 4, " huidot mihin sattuu otus hosuu ", 5},
        {game::Profession::varas, 8, " huidot mihin sattuu otus hosuu ", 4},
    };
    for (const Case& c : cases) {
        MonsterScene f;
        // Every row starts from the same state, so only profession and level can change the
        // outcome.
        f.rng = start;
        f.g.state.player.profession = c.profession;
        f.g.state.player.level = c.level;
        f.put(1, "otus", 1, 5, 10);
        game::meleeExchange(f.g, 1);
        EXPECT_EQ(f.g.state.message, c.message) << c.profession << " " << c.level;
        EXPECT_EQ(f.rng.x, advanced(start, c.draws).x) << c.profession << " " << c.level;
    }
}

TEST_F(MonsterTest, BarbaariAddsStrengthAndCountsTheMoodTwice) {
    // a = R(1) + 1 + 1 = 2, then floor(18 / 6) + 2 + 1 = 6 against d = 5: a hit
    // that needs both the strength and the second mood.
    rng = stateWhere(3, [](const std::vector<double>& r) { return R(r[1], 5) + 1 == 5; });
    // The draws are the player's attack, the monster's defence and the damage; this profession
    // adds no draw of its own.
    const auto r = nextDraws(rng, 3);
    auto& p = g.state.player;
    p.profession = game::Profession::barbaari;
    p.strength = 18;
    p.mood = 1;
    put(1, "otus", 5, 5, 10);

    game::meleeExchange(g, 1);
    // Only the start of the message is compared, because the monster's answer depends on later
    // draws that are not fixed here.
    EXPECT_EQ(g.state.message.rfind(" lyot otusa ", 0), 0u) << g.state.message;
    EXPECT_EQ(p.points, 1);
    // In the damage the mood counts once, unlike in the attack score.
    EXPECT_EQ(slot(1).health, 5 - R(r[2], 18) - 1 - 1);
}

// Equal scores are where the slots part: slot 1 wounds on s = m, the others need s < m. Slot 1 is
// also silent when it misses, while the others write their text either way.
TEST_F(MonsterTest, MonsterAttacksAgainstTheDodgeScore) {
    // s = floor(r * dexterity + level / 2) * health / maxHealth - mood;
    // m = R(16) + 3. `reach` and `roll` pick a state; -1 takes any.
    struct Case {
        const char* what;
        int slot;
        float dexterity, level, health, maxHealth, mood;
        double reach, roll;
        float loss;
        std::string message;
    };
    // Level 40 gives s = 20, above the highest m of 18. In the last two rows the health share
    // counts as 0, leaving s = 0 + 2 = 2 below the lowest m of 3; a share of -1 / -1 = 1 would
    // give 22 and a miss.
    const Case cases[] = {
        {"slot 1, s > m", 1, 0, 40, 20, 20, 0, -1, -1, 0, ""},
        {"slot 2, s > m", 2, 0, 40, 20, 20, 0, -1, -1, 0, "otus lyo "},
        {"slot 1, s = m", 1, 0, 2, 20, 20, -2, -1, 3, 1, "otus lyo "},
        {"slot 2, s = m", 2, 0, 2, 20, 20, -2, -1, 3, 0, "otus lyo "},
        {"slot 5, s < m", 5, 0, 0, 20, 20, 0, -1, -1, 1, "otus lyo "},
        {"slot 1, dexterity, s = m", 1, 10, 0, 20, 20, 0, 5, 5, 1, "otus lyo "},
        {"slot 9, dexterity, s = m", 9, 10, 0, 20, 20, 0, 5, 5, 0, "otus lyo "},
        {"wounded, s = 5 < m", 2, 0, 40, 5, 20, 0, -1, 6, 1, "otus lyo "},
        {"wounded, s = 5 = m", 2, 0, 40, 5, 20, 0, -1, 5, 0, "otus lyo "},
        {"no maximum health", 2, 0, 40, 0, 0, -2, -1, -1, 1, "otus lyo "},
        {"negative maximum health", 2, 0, 40, -1, -1, -2, -1, -1, 1, "otus lyo "},
    };
    for (const Case& c : cases) {
        MonsterScene f;
        auto& p = f.g.state.player;
        p.dexterity = c.dexterity;
        p.level = c.level;
        p.health = c.health;
        p.maxHealth = c.maxHealth;
        p.mood = c.mood;
        // The player is five columns away and can still be hit: monsterAttack does not check the
        // distance, so its caller must.
        f.put(c.slot, "otus", 4, 5, 5);
        f.rng = stateWhere(2, [&](const std::vector<double>& r) {
            return (c.reach < 0 || R(r[0], c.dexterity) == c.reach) && (c.roll < 0 || R(r[1], 16) + 3 == c.roll);
        });
        const con::Rng start = f.rng;
        game::monsterAttack(f.g, c.slot);
        EXPECT_EQ(p.health, c.health - c.loss) << c.what;
        EXPECT_EQ(f.g.state.message, c.message) << c.what;
        // Both draws are taken whether or not the blow lands, first the dodge and then the
        // monster's roll.
        EXPECT_EQ(f.rng.x, advanced(start, 2).x) << c.what;
    }
}

}  // namespace
