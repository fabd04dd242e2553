// Level-up, death, victory and quit, with their draws replayed from the same
// generator state.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/keys.hpp"
#include "game_fixture.hpp"

namespace {

using con::R;
using game::Phase;
using game::Player;

// Tests with a single scenario use g, con and term from this fixture. Those that loop over cases
// build their own GameFixture each time, so that no stat, key or screen carries over.
struct Outcome : testing::Test, GameFixture {};

// One drawn change to a stat. The pointer to member lets a table row be applied to whichever
// Player is at hand: with n 2 and sign -1, a draw of 1 takes a period of 5 down to 4.
struct Gain {
    float Player::*field;
    double n;     // the gain is sign * R(n)
    double sign;
};

struct LevelCase {
    game::Profession profession;
    game::Race race;
    std::vector<Gain> gains;  // in the order they are drawn
    float hobbitSkill;        // the hobbit's missile skill, which needs no draw
};

// Replays the listed gains on copies of the player and the generator, then compares both with what
// levelUp left. Equal generator states show that no draw was added or dropped; the farmer's empty
// list demands no draw at all.
TEST(LevelUp, GainsByProfessionAndRaceDrawOnlyWhenTheyApply) {
    const LevelCase cases[] = {
        {game::Profession::druidi,
         game::Race::ihminen,
         {{&Player::missileSkill, 2.5, 1}, {&Player::iqRegenPeriod, 2, -1}, {&Player::healthRegenPeriod, 2, -1}},
         0},
        {game::Profession::maagi, game::Race::kaapio, {{&Player::iqRegenPeriod, 2, -1}, {&Player::maxIq, 2, 1}}, 0},
        {game::Profession::bardi, game::Race::hobitti, {{&Player::banjos, 2, 1}}, 1},
        {game::Profession::barbaari,
         game::Race::peikko,
         {{&Player::strength, 2, 1}, {&Player::maxHealth, 2, 1}, {&Player::healthRegenPeriod, 2, -1}},
         0},
        {game::Profession::taistelija, game::Race::hiisi, {{&Player::strength, 2, 1}, {&Player::maxHealth, 2, 1}}, 0},
        {game::Profession::pappi, game::Race::maahinen, {{&Player::maxHealth, 2, 1}, {&Player::healthRegenPeriod, 2, -1}}, 0},
        {game::Profession::ninja, game::Race::hobitti, {{&Player::dexterity, 2, 1}}, 1},
        {game::Profession::varas, game::Race::suurhaltija, {{&Player::dexterity, 2, 1}}, 0},
        {game::Profession::maanviljelija, game::Race::hobitti, {}, 1},
    };
    for (const LevelCase& c : cases) {
        // Periods of 1 must stay at 1 however the draws fall.
        for (float period : {1.0f, 5.0f}) {
            for (std::uint32_t seed = 0x000100; seed < 0x1000000; seed += 0x0F3D00) {
                SCOPED_TRACE(testing::Message() << c.profession << " period " << period << " seed " << seed);
                GameFixture f;
                Player& p = f.g.state.player;
                p.profession = c.profession;
                p.race = c.race;
                p.iqRegenPeriod = period;
                p.healthRegenPeriod = period;
                p.maxIq = p.strength = p.maxHealth = p.dexterity = 10;
                p.level = 4;
                p.levelFactor = 5;
                p.points = 30;
                f.rng.x = seed;
                f.term.script("h");
                // Both copies must be taken after the set-up and before levelUp, because p refers
                // to the live player and levelUp moves the live generator on.
                Player e = p;
                con::Rng ref = f.rng;

                ASSERT_EQ(game::levelUp(f.g), Phase::turnStart);

                // The gains share one stream, so their order in the table decides which value a
                // stat gets. The floor of 1 comes afterwards: a period of 1 with a draw of 1 falls
                // to 0 and is put back to 1.
                for (const Gain& gain : c.gains) e.*gain.field += static_cast<float>(gain.sign * R(ref, gain.n));
                e.missileSkill += c.hobbitSkill;
                if (e.iqRegenPeriod < 1) e.iqRegenPeriod = 1;
                if (e.healthRegenPeriod < 1) e.healthRegenPeriod = 1;
                // The scripted h adds its own point on top of a drawn gain in maxHealth, and
                // current health must not rise with it.
                e.maxHealth += 1;
                EXPECT_EQ(f.rng.x, ref.x);
                for (float Player::*field : {&Player::missileSkill, &Player::banjos, &Player::iqRegenPeriod,
                                             &Player::healthRegenPeriod, &Player::maxIq, &Player::strength,
                                             &Player::maxHealth, &Player::dexterity, &Player::health, &Player::iq}) {
                    EXPECT_EQ(p.*field, e.*field);
                }
                EXPECT_EQ(p.level, 5);
                EXPECT_EQ(p.levelFactor, 6);
                EXPECT_EQ(p.points, 0);
                EXPECT_EQ(f.g.state.key, "h");
            }
        }
    }
}

TEST_F(Outcome, LevelUpScreenKeepsTheColoursAndWaitsForOneOfEightKeys) {
    struct Choice {
        const char* key;
        float Player::*field;
    };
    const Choice choices[] = {
        {"i", &Player::maxIq},     {"I", &Player::maxIq},     {"d", &Player::dexterity}, {"D", &Player::dexterity},
        {"h", &Player::maxHealth}, {"H", &Player::maxHealth}, {"s", &Player::strength},  {"S", &Player::strength},
    };
    for (const Choice& c : choices) {
        SCOPED_TRACE(c.key);
        GameFixture f;
        Player& p = f.g.state.player;
        // The farmer has no drawn gains in the table above, so the key's single point is the one
        // change expected. The four stats start at different values, and health and iq below their
        // maxima, so a wrong field or an unwanted refill shows.
        p.profession = game::Profession::maanviljelija;
        p.maxIq = 3;
        p.dexterity = 5;
        p.maxHealth = 7;
        p.strength = 9;
        p.health = 2;
        p.iq = 1;
        f.con.setColor(12, 1);
        // None of these may choose a stat or end the wait, Esc included.
        for (const std::string& junk : {std::string("x"), std::string("5"), con::keys::up, con::keys::esc})
            f.term.script(junk);
        f.term.script(c.key);
        Player e = p;
        e.*c.field += 1;
        std::vector<con::Screen> seen;
        // Keeps a copy of the screen at each poll. The first copy shows the menu as it stood when
        // the wait began.
        f.term.onPoll = [&](con::ScriptedTerminal&, long) { seen.push_back(f.con.screen()); };

        game::levelUp(f.g);

        EXPECT_TRUE(f.term.scriptDone());
        EXPECT_EQ(f.g.state.key, c.key);
        for (float Player::*field : {&Player::maxIq, &Player::dexterity, &Player::maxHealth, &Player::strength,
                                     &Player::health, &Player::iq}) {
            EXPECT_EQ(p.*field, e.*field);
        }
        ASSERT_FALSE(seen.empty());
        const char* lines[] = {"nostat:", "[I]q", "[D]ex", "[H]lt", "[S]tr"};
        for (int row = 1; row <= 5; ++row) {
            const std::string line = lines[row - 1];
            EXPECT_EQ(con::rowText(seen.front(), row), line + std::string(80 - line.size(), ' '));
            EXPECT_EQ(seen.front().at(row, 1).fg, 12);
            EXPECT_EQ(seen.front().at(row, 1).bg, 1);
        }
    }
}

struct DeathCase {
    game::Profession profession;
    float level, maxHealth, health;
};

// The values index the tally in the test below, whose array has three places.
enum class Fate { survived, raised, died };

// What the rolls from `ref` decide, and the player they leave.
Fate replayDeath(con::Rng& ref, Player& e) {
    // The rolls are separate statements because C++ leaves the evaluation order within a sum open,
    // and the values must leave the generator in this order.
    const double a = R(ref, e.maxHealth) + 1;
    const double b1 = R(ref, 6);
    const double b2 = R(ref, 6);
    const double b3 = R(ref, 6);
    // With maxHealth 14 and health -2, a is 1 to 14 and must exceed the dice plus 1, so a dice sum
    // of 13 or more rules survival out. Surviving costs a point of maxHealth.
    if (a > b1 + b2 + b3 + 3 + e.health) {
        e.health = 0;
        e.maxHealth -= 1;
        return Fate::survived;
    }
    // Both rolls are made for other professions too, though they cannot rise; skipping them would
    // leave the generator two draws behind.
    const double c = R(ref, e.level) + 1;
    const double d = R(ref, 101);
    if (e.profession != game::Profession::pappi || !(c > d)) return Fate::died;
    e.health = e.maxHealth;
    e.iq = e.maxIq;
    return Fate::raised;
}

TEST(Death, SurvivalAndResurrectionRollsInOrder) {
    // The last row has a fixed outcome: with maxHealth 0, a is 1 while the other side is at least
    // 2, and a mage cannot rise.
    const DeathCase cases[] = {
        {game::Profession::pappi, 90, 14, -2}, {game::Profession::varas, 90, 14, -2}, {game::Profession::pappi, 30, 6, -9}, {game::Profession::maagi, 3, 0, -1},
    };
    int seen[3] = {};
    for (const DeathCase& c : cases) {
        for (std::uint32_t seed = 0; seed < 0x1000000; seed += 0x02F0A3) {
            SCOPED_TRACE(testing::Message() << c.profession << " seed " << seed);
            GameFixture f;
            Player& p = f.g.state.player;
            p.profession = c.profession;
            p.level = c.level;
            p.maxHealth = c.maxHealth;
            p.health = c.health;
            p.maxIq = 12;
            p.iq = 0;
            f.g.state.message = " lyot";
            f.rng.x = seed;
            con::Rng ref = f.rng;
            Player e = p;
            const Fate fate = replayDeath(ref, e);
            ++seen[static_cast<int>(fate)];

            const Phase next = game::death(f.g);

            EXPECT_EQ(f.rng.x, ref.x);
            EXPECT_EQ(next, fate == Fate::died ? Phase::quit : Phase::turnStart);
            EXPECT_EQ(p.health, e.health);
            EXPECT_EQ(p.maxHealth, e.maxHealth);
            EXPECT_EQ(p.iq, e.iq);
            EXPECT_EQ(f.g.state.message, fate == Fate::raised ? "Nousit kuolleista" : " lyot");
        }
    }
    EXPECT_GT(seen[static_cast<int>(Fate::survived)], 0);
    EXPECT_GT(seen[static_cast<int>(Fate::raised)], 0);
    EXPECT_GT(seen[static_cast<int>(Fate::died)], 0);
}

// At level 1 the priest's own roll is 1 whatever the draw, so it beats the hundred roll only at 0.
// Seeds are tried until both outcomes have been seen.
TEST(Death, LevelOnePriestRisesOnlyWhenTheHundredRollIsZero) {
    bool rose = false;
    bool died = false;
    for (std::uint32_t seed = 0; seed < 0x1000000 && !(rose && died); seed += 0x100) {
        GameFixture f;
        Player& p = f.g.state.player;
        p.profession = game::Profession::pappi;
        p.level = 1;
        p.maxHealth = 2;
        p.health = -1;
        f.rng.x = seed;
        con::Rng ref = f.rng;
        const double a = R(ref, 2) + 1;
        const double b1 = R(ref, 6);
        const double b2 = R(ref, 6);
        const double b3 = R(ref, 6);
        // With maxHealth 2, a is at most 2, and the right side is at least 0 + 3 - 1 = 2, so the
        // seeds go on to the resurrection rolls.
        if (a > b1 + b2 + b3 + 3 - 1) continue;
        // The value is fixed, but the draw must still be taken to keep the hundred roll in its
        // place.
        EXPECT_EQ(R(ref, 1), 0);
        const double e = R(ref, 101);
        const Phase next = game::death(f.g);
        EXPECT_EQ(next, e == 0 ? Phase::turnStart : Phase::quit);
        (e == 0 ? rose : died) = true;
    }
    EXPECT_TRUE(rose);
    EXPECT_TRUE(died);
}

TEST_F(Outcome, VictoryScreenEndsWithTheFaceAfterTheLastLine) {
    // Quit draws its face on the player's square. At (4, 4) that is just after the three
    // characters of the last line that wrap onto row 4.
    g.state.player.row = 4;
    g.state.player.col = 4;
    term.script("x");
    ASSERT_EQ(game::victory(g), Phase::quit);
    EXPECT_TRUE(term.scriptDone());
    const con::Screen& s = con.screen();
    EXPECT_EQ(s.mode(), con::Mode::graphics);
    EXPECT_EQ(s.graphicsBackground(), 4);
    EXPECT_EQ(s.palette(), 0);
    const std::string first = "Vapauduit linnoituksesta ja saavutit korkeimman onnen.";
    const std::string second = "Geinasit mainetta ja kunniaa(ja himolootan)";
    // Graphics rows hold 40 characters, so the 54 of the first sentence split into 40 and 14, and
    // the second's 43 leave three for row 4.
    EXPECT_EQ(con::rowText(s, 1), first.substr(0, 40));
    EXPECT_EQ(con::rowText(s, 2), first.substr(40) + std::string(26, ' '));
    EXPECT_EQ(con::rowText(s, 3), second.substr(0, 40));

    EXPECT_THROW(game::quit(g), con::ProgramEnded);
    EXPECT_EQ(con::rowText(s, 4), "an)\x01" + std::string(36, ' '));
    EXPECT_EQ(s.graphicsBackground(), 4);
    EXPECT_EQ(s.palette(), 0);
    EXPECT_EQ(s.cursorRow(), 25);
    EXPECT_EQ(s.cursorCol(), 1);
}

TEST_F(Outcome, QuitMarksThePlayersSquareInBlinkingRedAndEnds) {
    g.state.player.row = 6;
    g.state.player.col = 9;
    con.setColor(14, 2);
    EXPECT_THROW(game::quit(g), con::ProgramEnded);
    EXPECT_TRUE(term.ended());
    const con::Cell mark = con.screen().at(6, 9);
    EXPECT_EQ(mark.byte, 1);
    EXPECT_EQ(mark.fg, 4);
    EXPECT_EQ(mark.bg, 0);
    EXPECT_TRUE(mark.blink);
    EXPECT_EQ(con.screen().cursorRow(), 25);
    EXPECT_EQ(con.screen().cursorCol(), 1);
}

}  // namespace
