// The missile and the spin kick: the flight square by square with its score
// lowered before every step, the hit test, the continuation by race and turn,
// and the kick's room test, costs, failures and ring. Expected values are
// worked out from the raw generator values the actions must draw, in order.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "console/keys.hpp"
#include "console/testing.hpp"
#include "game_fixture.hpp"

namespace {

using game::Phase;
using game::Race;

// These tests drive the missile and the kick from a fixed player and compare the result with
// numbers recomputed from the raw draws. A test chooses a generator start, often with stateWhere,
// reads the coming values with nextDraws, runs the action through shootWith or kickFrom, and then
// checks state, screen, tones and the generator's position. The position matters as much as the
// outcome, because one draw too many or too few would shift every later roll. Loops over a table
// build a new AttackScene per case, so nothing carries over between cases. Parked monsters keep
// squares empty until put places one there.
struct AttackScene : GameFixture {
    AttackScene() {
        parkAllMonsters();
        auto& p = g.state.player;
        p.row = 5;
        p.col = 10;
        p.level = 1;
        p.dexterity = 1;
        p.strength = 12;
        p.mood = 0;
        p.health = 20;
        p.maxHealth = 20;
        p.missileSkill = 1;
        p.ammo = 5;
        p.race = Race::ihminen;
        p.profession = game::Profession::varas;
        p.glyphColor = 14;
        p.turn = 8;
        p.points = 3;
        g.state.message = "ennen";
    }


    // Shoots with `key` at the direction prompt, the generator at `start`.
    Phase shootWith(const std::string& key, con::Rng start = {}) {
        // The start is set right before the action, so draw 0 in an expectation is the first draw
        // shoot makes. The one scripted key answers the direction prompt.
        rng = start;
        term.script(key);
        return game::shoot(g);
    }

    Phase kickFrom(con::Rng start = {}) {
        rng = start;
        return game::spinKick(g);
    }

    // Counts by replaying: start is advanced 0, 1, 2 and so on steps until its state equals the
    // current one, and the first match is the answer. If no count up to most fits, the result is
    // -1, which no expected count equals, so the check fails.
    int drawsSince(con::Rng start, int most = 64) const {
        for (int n = 0; n <= most; ++n) {
            if (advanced(start, n).x == rng.x) return n;
        }
        return -1;
    }
};

// Joins the scene to a gtest fixture for tests that need a single scene. The constructor has
// already prepared the state, so no SetUp is needed.
struct AttackTest : ::testing::Test, AttackScene {};

// With skill, level and dexterity 1 every score draw is R(1) = 0, so the
// missile starts with score 3 and range 3.

TEST(ShootTest, WithoutAmmoOrSkillNothingIsShot) {
    struct Case {
        float ammo, skill;
    };
    // Either value at zero is enough to refuse the shot, and so is a negative ammo of -2. A
    // refusal returns to turnStart, so the monsters get no phase from it.
    const Case cases[] = {{0, 3}, {5, 0}, {0, 0}, {-2, 4}};
    for (const Case& c : cases) {
        AttackScene f;
        f.g.state.player.ammo = c.ammo;
        f.g.state.player.missileSkill = c.skill;
        f.term.script("6");
        EXPECT_EQ(game::shoot(f.g), Phase::turnStart) << c.ammo << "/" << c.skill;
        EXPECT_EQ(f.g.state.message, "Ei ole tarvikkeita");
        EXPECT_EQ(f.g.state.player.ammo, c.ammo);
        // The scripted 6 must still be waiting: the refusal comes before the prompt, before any
        // draw and before ammo is touched.
        EXPECT_FALSE(f.term.scriptDone()) << "no direction is asked";
        EXPECT_EQ(con::rowText(f.con.screen(), 15).substr(0, 6), "      ");
        EXPECT_EQ(f.rng.x, con::Rng{}.x);
    }
}

// The score is drawn before the prompt appears, so cancelling refunds the missile but not the
// three draws. Skill 4, level 5 and dexterity 9 make those real rolls. The lepakko stands on the
// player's own square, where a flight that stayed put would hit it, so its untouched health shows
// that no flight began.
TEST(ShootTest, ZAtThePromptGivesTheMissileBackAfterTheScoreDraws) {
    for (const std::string key : {"z", "Z"}) {
        AttackScene f;
        auto& p = f.g.state.player;
        p.race = Race::hiisi;  // a die of 20 would otherwise give the monsters their phase
        p.missileSkill = 4;
        p.level = 5;
        p.dexterity = 9;
        f.put(2, "lepakko", 1, 5, 10);
        f.con.setColor(7, 2);  // the prompt changes only the foreground

        EXPECT_EQ(f.shootWith(key), Phase::turnStart) << key;
        EXPECT_EQ(p.ammo, 5);
        EXPECT_EQ(f.g.state.key, key);
        EXPECT_EQ(f.g.state.message, "ennen");
        EXPECT_EQ(f.slot(2).health, 1);
        EXPECT_EQ(f.rng.x, advanced(con::Rng{}, 3).x) << key;
        EXPECT_EQ(con::rowText(f.con.screen(), 15).substr(0, 14), "suunta[82Z46] ");
        const auto& cell = f.con.screen().at(15, 1);
        EXPECT_EQ(cell.fg, 4);
        EXPECT_EQ(cell.bg, 2);
    }
}

// A monster is put either on the first square of the flight or just off it, to tell which step
// each key makes. An unknown key gives a step of zero: with x the missile stays at 5,10 and hits
// what stands there. The up arrow is such a key here, although it moves the player elsewhere.
TEST(ShootTest, TheKeyPicksTheStepAndAnyOtherKeyStaysOnThePlayersSquare) {
    struct Case {
        std::string key;
        float row, col;
        bool met;
    };
    const Case cases[] = {
        {"8", 4, 10, true},
        {"2", 6, 10, true},
        {"4", 5, 9, true},
        {"6", 5, 11, true},
        {"8", 6, 10, false},
        {"6", 5, 9, false},
        {"2", 5, 10, false},
        {"x", 5, 10, true},
        {con::keys::up, 5, 10, true},
        {con::keys::up, 4, 10, false},
        {"5", 5, 11, false},
    };
    for (const Case& c : cases) {
        AttackScene f;
        f.put(2, "lepakko", 1, c.row, c.col);
        // In a hit on the first step, draws 0 to 2 make the score, 3 is the wobble, 4 the dodge
        // roll and 5 the damage.
        const auto r = nextDraws(con::Rng{}, 6);
        const Phase next = f.shootWith(c.key);
        const auto& m = f.slot(2);
        // The die-6 human on turn 8 gives the monsters their phase.
        EXPECT_EQ(next, Phase::monsterPhase);
        EXPECT_EQ(f.g.state.key, c.key);
        EXPECT_EQ(f.g.state.player.ammo, 4);
        if (c.met) {
            // A dodge roll of R(1) = 0 loses to any score left.
            EXPECT_EQ(f.g.state.message, "Osuit lepakkoin") << c.row << "," << c.col;
            // The damage is the die roll plus one. A roll of 4 on the six-sided die takes the
            // monster from 1 to -4, since health is not held at zero.
            EXPECT_EQ(m.health, 1 - R(r[5], 6) - 1);
            EXPECT_EQ(f.g.state.player.points, 4);
            EXPECT_EQ(f.drawsSince({}), 6);
        } else {
            EXPECT_EQ(f.g.state.message, "ennen") << c.row << "," << c.col;
            EXPECT_EQ(m.health, 1);
            EXPECT_EQ(f.g.state.player.points, 3);
            EXPECT_EQ(f.drawsSince({}), 3 + 3 + 1) << "a wobble before every step and one more";
        }
    }
}

// The range is the skill plus 2, so skill 6 flies 8 squares. The draws are 3 for the score, 8
// wobbles and the closing one, 12 in all. The living rotta off the line must neither stop the
// flight nor cost a draw.
TEST_F(AttackTest, AFlightMeetingNothingWobblesOnceMoreThanItsRange) {
    auto& p = g.state.player;
    p.missileSkill = 6;
    p.level = 4;
    p.dexterity = 7;
    put(1, "rotta", 5, 2, 2);

    EXPECT_EQ(shootWith("4"), Phase::monsterPhase);
    EXPECT_EQ(drawsSince({}), 3 + 8 + 1);
    EXPECT_EQ(g.state.message, "ennen");
    EXPECT_EQ(p.ammo, 4);
}

TEST_F(AttackTest, ADodgedMissileFliesOnWithItsLowerScoreAndHitsTheNext) {
    auto& p = g.state.player;
    p.missileSkill = 3;  // range 5
    put(3, "hiiri", 40, 5, 12);
    put(5, "titinalle", 1, 5, 14);
    // Draw 5 is the first dodge roll and must beat the score left after two wobbles. Draws 6 and 7
    // are the wobbles of steps three and four, and the score must stay above zero there, because
    // the second monster's roll of R(1) = 0 would otherwise tie or win. Draw 8 is that roll and
    // draw 9 the damage.
    const con::Rng start = stateWhere(10, [](const std::vector<double>& r) {
        const double score = R(r[0], 3) + 3 - R(r[3], 2) - R(r[4], 2);
        const double later = score - R(r[6], 2) - R(r[7], 2);
        return score < R(r[5], 40) && later > 0;
    });
    const auto r = nextDraws(start, 10);

    EXPECT_EQ(shootWith("6", start), Phase::monsterPhase);
    EXPECT_EQ(slot(3).health, 40);
    EXPECT_EQ(slot(5).health, 1 - R(r[9], 6) - 1);
    EXPECT_EQ(g.state.message, "Osuit titinallein") << "only the last hit test shows";
    EXPECT_EQ(p.points, 4);
    EXPECT_EQ(rng.x, advanced(start, 10).x);
}

// A dodge roll equal to the score neither hits nor lets the missile pass. With a wobble of 1 the
// score is 2, and a roll of 2 stops the flight: no damage is drawn, which leaves five draws, and
// the rotta one square on is never tested. Slots 1 and 4 must agree here, unlike in the next test.
TEST(ShootTest, ATieShowsTheDodgeAndEndsTheFlight) {
    for (const int n : {1, 4}) {
        AttackScene f;
        f.put(n, "hiiri", 5, 5, 11);
        f.put(7, "rotta", 1, 5, 12);
        const con::Rng start = stateWhere(5, [](const std::vector<double>& r) {
            return 3 - R(r[3], 2) == R(r[4], 5);
        });

        EXPECT_EQ(f.shootWith("6", start), Phase::monsterPhase);
        EXPECT_EQ(f.g.state.message, "hiiri vaisti ammuksesi ") << "slot " << n;
        EXPECT_EQ(f.slot(n).health, 5);
        EXPECT_EQ(f.slot(7).health, 1);
        EXPECT_EQ(f.g.state.player.points, 3);
        EXPECT_EQ(f.rng.x, advanced(start, 5).x) << "slot " << n;
    }
}

TEST(ShootTest, SlotOneDodgingAtTheEndOfTheRangeCostsOneMoreWobble) {
    struct Case {
        int slot, draws;
    };
    // Three score draws, three wobbles and the dodge roll make 7. Only slot 1 adds the closing
    // wobble, the same one a flight that meets nothing makes, and so reaches 8. Slots 2 and 9 show
    // that the difference belongs to the slot and not to the dodge.
    const Case cases[] = {{1, 8}, {2, 7}, {9, 7}};
    for (const Case& c : cases) {
        AttackScene f;
        f.put(c.slot, "pokemoni", 100, 5, 13);  // three steps away: the last square in range
        const con::Rng start = stateWhere(7, [](const std::vector<double>& r) {
            return 3 - R(r[3], 2) - R(r[4], 2) - R(r[5], 2) < R(r[6], 100);
        });

        EXPECT_EQ(f.shootWith("6", start), Phase::monsterPhase);
        EXPECT_EQ(f.g.state.message, "pokemoni vaisti ammuksesi ");
        EXPECT_EQ(f.slot(c.slot).health, 100);
        EXPECT_EQ(f.rng.x, advanced(start, c.draws).x) << "slot " << c.slot;
    }
}

TEST(ShootTest, TheRaceGivesTheDamageDieAndTheDieTheMonstersTurn) {
    struct Case {
        Race race;
        double die;
        float turn;
        Phase next;
    };
    // With a die of 20 or 4 the monsters get their phase even on turn 7. With the die of 6 the
    // turn decides: 0, 8 and 12, which divide by four, give it, while 6, 7 and 13 do not. Turn 6
    // is there to rule out a plain test for even turns.
    const Case cases[] = {
        {Race::hiisi, 20, 7, Phase::monsterPhase},
        {Race::kaapio, 20, 7, Phase::monsterPhase},
        {Race::peikko, 4, 7, Phase::monsterPhase},
        {Race::maahinen, 4, 7, Phase::monsterPhase},
        {Race::hobitti, 4, 7, Phase::monsterPhase},
        {Race::ihminen, 6, 7, Phase::turnStart},
        {Race::ihminen, 6, 8, Phase::monsterPhase},
        {Race::ihminen, 6, 0, Phase::monsterPhase},
        {Race::suurhaltija, 6, 13, Phase::turnStart},
        {Race::harmaahaltija, 6, 12, Phase::monsterPhase},
        {Race::mustahaltija, 6, 6, Phase::turnStart},
    };
    // A damage value high enough to tell the three dice apart.
    const con::Rng start = stateWhere(6, [](const std::vector<double>& r) { return r[5] > 0.95; });
    const auto r = nextDraws(start, 6);
    for (const Case& c : cases) {
        AttackScene f;
        f.g.state.player.race = c.race;
        f.g.state.player.turn = c.turn;
        f.put(2, "lepakko", 1, 5, 11);

        EXPECT_EQ(f.shootWith("6", start), c.next) << c.race << " turn " << c.turn;
        // The monster's 1 health and the fixed 1 in the damage cancel, leaving minus the roll. A
        // raw value above 0.95 gives 19, 5 or 3 for dice of 20, 6 and 4, so a wrong die cannot
        // pass.
        EXPECT_EQ(f.slot(2).health, -R(r[5], c.die)) << c.race;
        EXPECT_EQ(f.rng.x, advanced(start, 6).x);
    }
}

TEST(ShootTest, ALongShotMeetsADeadMonsterParkedAtColumnThirty) {
    struct Case {
        float skill;
        bool reaches;
    };
    // Column 30 is ten steps from column 20. Skill 8 has a range of exactly 10 and arrives; skill
    // 7 stops after 9. The flight does not end at the room's edge.
    const Case cases[] = {{8, true}, {7, false}};
    for (const Case& c : cases) {
        AttackScene f;
        auto& p = f.g.state.player;
        p.col = 20;
        p.missileSkill = c.skill;
        for (int n = 1; n <= 5; ++n) f.put(n, "rotta", 0, 3, 30);
        f.put(6, "lepakko", 0, 5, 30);
        const double skill = c.skill;
        // Indexes 3 to 12 are the ten wobbles. The score must still be positive after them, since
        // the roll against health 0 is 0 and a score of 0 would only tie. That roll is still
        // drawn, as index 13, so the damage is index 14.
        const con::Rng start = stateWhere(15, [skill](const std::vector<double>& r) {
            double score = R(r[0], skill) + 3;
            for (int i = 3; i < 13; ++i) score -= R(r[i], 2);
            return score > 0;
        });
        const auto r = nextDraws(start, 15);

        EXPECT_EQ(f.shootWith("6", start), Phase::monsterPhase);
        if (c.reaches) {
            EXPECT_EQ(f.g.state.message, "Osuit lepakkoin");
            EXPECT_EQ(f.slot(6).health, -R(r[14], 6) - 1);
            EXPECT_EQ(p.points, 4);
            EXPECT_EQ(f.rng.x, advanced(start, 15).x);
        } else {
            EXPECT_EQ(f.g.state.message, "ennen");
            EXPECT_EQ(f.slot(6).health, 0);
            EXPECT_EQ(f.rng.x, advanced(start, 3 + 9 + 1).x);
        }
        for (int n = 1; n <= 5; ++n) EXPECT_EQ(f.slot(n).health, 0);
    }
}

// The kick: mood 10 with dexterity 1 gives a kick score of exactly 11, the
// least that succeeds.

TEST(KickTest, WithoutRoomAroundThePlayerNothingHappens) {
    struct Case {
        float row, col;
        bool room;
    };
    // Rows 3 to 7 and columns 3 to 19 leave a full ring of floor around the player; one square
    // nearer a wall there is no room. The door squares 5,1 and 1,11 are refused as well. A refusal
    // costs no health, draw or turn, while a kick with room passes the turn on even when it hits
    // nobody.
    const Case cases[] = {
        {5, 2, false}, {5, 20, false}, {2, 10, false}, {8, 10, false}, {2, 2, false},
        {8, 20, false}, {5, 1, false},  {1, 11, false}, {3, 3, true},   {7, 19, true},
        {3, 19, true},  {7, 3, true},   {5, 10, true},
    };
    for (const Case& c : cases) {
        AttackScene f;
        f.g.state.player.row = c.row;
        f.g.state.player.col = c.col;
        f.g.state.player.mood = 10;
        const Phase next = f.kickFrom();
        if (c.room) {
            EXPECT_EQ(next, Phase::monsterPhase) << c.row << "," << c.col;
            EXPECT_EQ(f.drawsSince({}), 3);
            EXPECT_EQ(f.term.tones().size(), 1u);
        } else {
            EXPECT_EQ(next, Phase::turnStart) << c.row << "," << c.col;
            EXPECT_EQ(f.g.state.message, "Ei tilaa");
            EXPECT_EQ(f.g.state.player.health, 20);
            EXPECT_EQ(f.g.state.player.points, 3);
            EXPECT_EQ(f.rng.x, con::Rng{}.x);
            EXPECT_TRUE(f.term.tones().empty());
        }
    }
}

TEST(KickTest, StrengthAndHealthAfterTheEffortDecideWhetherTheKickCanWork) {
    struct Case {
        float strength, maxHealth, health;
        double effort;
        bool fails;
    };
    // The effort of 0 or 1 is taken from health first, and the remainder is what gets judged. With
    // a maximum of 20, 15 is enough and 14 is not; with a maximum of 10, 8 is enough and 7 is not.
    // Strength 9 fails even at full health, and 10 passes.
    const Case cases[] = {
        {9, 20, 20, 0, true},  {9, 20, 20, 1, true},   {10, 20, 20, 1, false},
        {12, 10, 8, 0, false}, {12, 10, 8, 1, true},   {12, 20, 15, 0, false},
        {12, 20, 15, 1, true},
    };
    for (const Case& c : cases) {
        AttackScene f;
        auto& p = f.g.state.player;
        p.strength = c.strength;
        p.maxHealth = c.maxHealth;
        p.health = c.health;
        p.mood = 10;
        const double effort = c.effort;
        const con::Rng start = stateWhere(1, [effort](const std::vector<double>& r) { return R(r[0], 2) == effort; });

        EXPECT_EQ(f.kickFrom(start), Phase::monsterPhase);
        EXPECT_EQ(p.health, c.health - c.effort) << c.strength << " " << c.health << " " << c.effort;
        if (c.fails) {
            EXPECT_EQ(f.g.state.message, " mokasit kierrepotkusi ");
            EXPECT_EQ(f.rng.x, advanced(start, 1).x);
            EXPECT_TRUE(f.term.tones().empty());
            // A kick given up at this point draws no glyph, so the player's square is still blank.
            EXPECT_EQ(f.con.screen().at(5, 10).byte, ' ');
        } else {
            EXPECT_EQ(f.g.state.message, "ennen");
            EXPECT_EQ(f.rng.x, advanced(start, 3).x);
        }
    }
}

TEST(KickTest, TheKickScoreDecidesAndALowOneCostsMore) {
    using game::Profession;
    struct Case {
        Profession profession;
        float level, mood;
        int draws;
        bool fails, sprains;
    };
    // The draws are the effort, the dexterity roll, the level roll for a ninja, and then one more
    // for either a sprain or the points. A score of 6 to 10 fails without that last draw; 5 or
    // less sprains. So varas with mood 5 stops at two draws and with mood 4 takes three.
    const Case cases[] = {
        {Profession::varas, 1, 4, 3, true, true},       // 5
        {Profession::varas, 1, 5, 2, true, false},      // 6
        {Profession::varas, 1, 9, 2, true, false},      // 10
        {Profession::varas, 1, 10, 3, false, false},    // 11
        {Profession::varas, 1, -3, 3, true, true},      // -2
        {Profession::ninja, 1, 9, 3, true, false},      // R(1) + 10
        {Profession::ninja, 1, 4, 4, true, true},       // R(1) + 5
        {Profession::ninja, 1, 10, 4, false, false},    // R(1) + 11
        {Profession::ninja, 66, 9, 4, false, false},    // R(66) of at least 1, + 10
        {Profession::barbaari, 66, 9, 2, true, false},  // only the ninja adds the level
    };
    // Draw 2 is the ninja's level roll. At level 66 it has to be at least 1, so that mood 9 gives
    // 1 + 10 = 11 and the kick succeeds. One start serves the whole table because four draws are
    // the most a case uses.
    const con::Rng start = stateWhere(4, [](const std::vector<double>& r) { return R(r[2], 66) >= 1; });
    const auto r = nextDraws(start, 4);
    for (const Case& c : cases) {
        AttackScene f;
        auto& p = f.g.state.player;
        p.profession = c.profession;
        p.level = c.level;
        p.mood = c.mood;
        f.put(4, "ogre", 50, 5, 11);

        EXPECT_EQ(f.kickFrom(start), Phase::monsterPhase);
        EXPECT_EQ(f.rng.x, advanced(start, c.draws).x) << c.profession << " mood " << c.mood;
        // The last draw of a sprained kick is the sprain itself, worth 0 or 1, so its index
        // depends on how many draws came before it.
        const double sprain = c.sprains ? R(r[c.draws - 1], 2) : 0;
        EXPECT_EQ(p.health, 20 - R(r[0], 2) - sprain) << c.profession << " mood " << c.mood;
        if (c.fails) {
            EXPECT_EQ(f.g.state.message, " mokasit kierrepotkusi ");
            EXPECT_EQ(f.slot(4).health, 50);
            EXPECT_EQ(p.points, 3);
        } else {
            EXPECT_EQ(f.g.state.message, "ennen potkit ogrea");
            // Strength and mood are the whole damage, with no roll: mood 10 leaves 50 - 12 - 10 =
            // 28.
            EXPECT_EQ(f.slot(4).health, 50 - 12 - c.mood);
            EXPECT_EQ(p.points, R(r[c.draws - 1], 10) + 3 + 1);
        }
    }
}

// Effort and sprain are separate rolls of 0 or 1, so all four pairs are tried. They leave 20, 19,
// 19 and 18 health, and the message is the same each time.
TEST(KickTest, ALowKickScoreCostsUpToTwoHealthInAll) {
    for (const double effort : {0.0, 1.0}) {
        for (const double sprain : {0.0, 1.0}) {
            AttackScene f;
            f.g.state.player.mood = 2;  // kick score 3
            const con::Rng start = stateWhere(3, [=](const std::vector<double>& r) {
                return R(r[0], 2) == effort && R(r[2], 2) == sprain;
            });
            EXPECT_EQ(f.kickFrom(start), Phase::monsterPhase);
            EXPECT_EQ(f.g.state.player.health, 20 - effort - sprain);
            EXPECT_EQ(f.g.state.message, " mokasit kierrepotkusi ");
        }
    }
}

TEST_F(AttackTest, ASuccessfulKickHitsAllNineSquaresAroundAndUnderThePlayer) {
    auto& p = g.state.player;
    p.mood = 10;
    const char* names[] = {"pokemoni", "lepakko", "hiiri", "teletappi", "titinalle",
                           "halinalle", "rotta", "pikkuponi", "ogre"};
    // Slots are filled row by row, so slot 5 lands on the player's own square, 5,10. The expected
    // message lists the names in slot order, each appended to the text already there.
    int n = 1;
    for (float row = 4; row <= 6; ++row) {
        for (float col = 9; col <= 11; ++col, ++n) put(n, names[n - 1], 30, row, col);
    }
    const auto r = nextDraws(con::Rng{}, 3);
    con.setColor(7, 3);

    EXPECT_EQ(kickFrom(), Phase::monsterPhase);
    std::string expected = "ennen";
    for (int i = 1; i <= 9; ++i) {
        EXPECT_EQ(slot(i).health, 30 - 12 - 10) << "slot " << i;
        expected += std::string(" potkit ") + names[i - 1] + "a";
    }
    EXPECT_EQ(g.state.message, expected);
    EXPECT_EQ(p.health, 20 - R(r[0], 2));
    // The points are rolled once per kick and not per monster: nine hits still add only R(10) + 1
    // to the starting 3.
    EXPECT_EQ(p.points, R(r[2], 10) + 3 + 1);
    const auto& cell = con.screen().at(5, 10);
    EXPECT_EQ(cell.byte, '@');
    EXPECT_EQ(cell.fg, 14);
    // The glyph takes the player's colour on black, whatever background was set before the kick.
    EXPECT_EQ(cell.bg, 0);
    ASSERT_EQ(term.tones().size(), 1u);
    EXPECT_EQ(term.tones()[0].frequency, 37);
    EXPECT_NEAR(term.tones()[0].seconds, 9 * con::kTickSeconds, 1e-9);
    EXPECT_EQ(rng.x, advanced(con::Rng{}, 3).x);
}

TEST_F(AttackTest, TheKickReachesNoFartherThanOneSquare) {
    auto& p = g.state.player;
    p.mood = -1;
    p.profession = game::Profession::ninja;
    p.level = 66;
    // Each of these squares is two away in at least one direction. 4,12 and 6,8 are only one row
    // off, so a test of rows alone would wrongly hit them. The ogre at 6,11 is a true diagonal
    // neighbour.
    const float squares[][2] = {{3, 10}, {7, 10}, {5, 8}, {5, 12}, {3, 12}, {7, 8}, {4, 12}, {6, 8}};
    for (int n = 1; n <= 8; ++n) put(n, "rotta", 30, squares[n - 1][0], squares[n - 1][1]);
    put(9, "ogre", 30, 6, 11);
    // Mood -1 adds nothing to the kick score, so the level roll alone has to reach 11.
    const con::Rng start = stateWhere(4, [](const std::vector<double>& r) { return R(r[2], 66) >= 11; });

    EXPECT_EQ(kickFrom(start), Phase::monsterPhase);
    for (int n = 1; n <= 8; ++n) EXPECT_EQ(slot(n).health, 30) << "slot " << n;
    EXPECT_EQ(slot(9).health, 30 - 12 + 1) << "the mood counts against the kick";
    EXPECT_EQ(g.state.message, "ennen potkit ogrea");
    EXPECT_EQ(rng.x, advanced(start, 4).x);
}

}  // namespace
