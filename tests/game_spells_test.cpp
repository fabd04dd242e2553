// The spells: the menu and its rows, the casting roll and the gate, the failed
// cast, and every effect with its prompt, draws, glyphs and continuation.
// Expected values come from the raw generator values the phases must draw,
// in the order they must draw them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "console/keys.hpp"
#include "console/testing.hpp"
#include "game_fixture.hpp"

namespace {

using game::Phase;
using game::Profession;
namespace keys = con::keys;

using Draws = std::vector<double>;

// The three difficulty dice of the menu, as they come first.
double diceSum(const Draws& r, int from = 0) { return R(r[from], 6) + R(r[from + 1], 6) + R(r[from + 2], 6); }

// All three dice 0 and a casting roll in the upper half: any spell casts at
// level 20 and above, and with an iq of 20 at any level.
con::Rng easyCast() {
    // At level 20 the roll is at least 11, while the hardest difficulty with dice of 0 is 3 +
    // floor(9 / 2) = 7. At level 1 the roll is 1, and an iq of 20 makes 21. A mage would spend the
    // fourth draw on a bonus and roll with the fifth, which is not constrained here.
    return stateWhere(4, [](const Draws& r) { return diceSum(r) == 0 && r[3] >= 0.5; });
}

// A plain struct rather than a test fixture, so that table loops can build a fresh scene per case.
// The values are baselines the expectations below count from, such as iq 10, fire fuel 2 and the
// player at (5, 10).
struct SpellScene : GameFixture {
    SpellScene() {
        // Monsters left within reach would take hits and draws of their own and upset the expected
        // generator state; tests put theirs in afterwards.
        parkAllMonsters();
        auto& p = g.state.player;
        p.row = 5;
        p.col = 10;
        p.level = 1;
        p.iq = 10;
        p.maxIq = 20;
        p.health = 10;
        p.maxHealth = 20;
        p.strength = 12;
        // A thief gets none of the extras that these tests check for mages, priests, druids and
        // bards, so tests that leave the profession alone see the plain rules.
        p.profession = Profession::varas;
        auto& room = g.state.room;
        room.fireRow = 3;
        room.fireCol = 4;
        room.fireFuel = 2;
        room.pileSize = 2;
        room.pileRow = 7;
        room.pileCol = 15;
    }


    // One string is one key press, so an arrow key's whole string goes in at once. The parameter
    // hides the namespace alias keys inside this function.
    void press(std::initializer_list<std::string> keys) {
        for (const std::string& k : keys) term.script(k);
    }

    const con::Cell& cell(int row, int col) const { return con.screen().at(row, col); }

    std::string textAt(int row, int col, int length) const {
        return con::rowText(con.screen(), row).substr(col - 1, length);
    }

    std::pair<int, int> cursor() const { return {con.screen().cursorRow(), con.screen().cursorCol()}; }
};

struct SpellTest : ::testing::Test, SpellScene {};

// The menu

TEST_F(SpellTest, TheMenuOpensOnlyOnTheRoomFloor) {
    struct Case {
        float row, col;
        bool opens;
    };
    // The first four are door squares on the frame and the rest the corners of the floor, so rows
    // 2 to 8 and columns 2 to 20 count as floor, ends included.
    const Case cases[] = {
        {1, 11, false}, {9, 11, false}, {5, 1, false}, {5, 21, false},
        {2, 2, true},   {8, 20, true},  {2, 20, true}, {8, 2, true},
    };
    for (const Case& c : cases) {
        SpellScene f;
        f.g.state.player.row = c.row;
        f.g.state.player.col = c.col;
        f.g.state.message = " olet oven kohdalla";
        f.press({"0"});

        EXPECT_EQ(game::spellMenu(f.g), Phase::turnStart) << c.row << "," << c.col;
        EXPECT_EQ(f.g.state.message, c.opens ? " olet oven kohdalla" : "Ei tilaa") << c.row << "," << c.col;
        EXPECT_EQ(f.term.scriptDone(), c.opens) << "a key is read only by an open menu";
        EXPECT_EQ(f.textAt(1, 30, 22), c.opens ? " 0=spellinperunta 0IQP" : std::string(22, ' '));
        EXPECT_EQ(f.rng.x, con::Rng{}.x);
    }
}

TEST_F(SpellTest, TheRowsShownFollowTheLevel) {
    const char* const rows[] = {
        " 0=spellinperunta 0IQP", " 1=AfinoKeenoff   1IQP", " 2=Sivujenga      2IQP", " 3=QWESA          4IQP",
        " 4=@/%&#          5IQP", " 5=(a+b)=a+b      6IQP", " 6=YLVA           8IQP", " 7=ALPO           8IQP",
        " 8=IIK            8IQP", " 9=Micro$oft     20IQP",
    };
    struct Case {
        float level;
        int shown;  // rows 0 .. shown - 1
    };
    // Levels come in pairs around a threshold: level 6 still shows three rows and level 7 adds
    // spell 3, while level 20 adds the last four at once.
    const Case cases[] = {{1, 2}, {2, 3}, {6, 3}, {7, 4}, {13, 4}, {14, 5}, {16, 5}, {17, 6}, {19, 6}, {20, 10}};
    for (const Case& c : cases) {
        SpellScene f;
        f.g.state.player.level = c.level;
        f.con.setColor(7, 1);
        f.press({"0"});

        EXPECT_EQ(game::spellMenu(f.g), Phase::turnStart);
        for (int k = 0; k < 10; ++k) {
            const bool shown = k < c.shown;
            EXPECT_EQ(f.textAt(k + 1, 30, 22), shown ? rows[k] : std::string(22, ' '))
                << "level " << c.level << " row " << k;
            // The menu sets its own foreground, 3, but takes the background from before, and rows
            // not shown keep the colours they had. Columns 29 and 52 border the 22 columns from 30
            // to 51 and must stay blank.
            EXPECT_EQ(f.cell(k + 1, 30).fg, shown ? 3 : 7) << "level " << c.level << " row " << k;
            EXPECT_EQ(f.cell(k + 1, 51).bg, shown ? 1 : 0) << "the background stays as it was";
            EXPECT_EQ(f.cell(k + 1, 29).byte, ' ');
            EXPECT_EQ(f.cell(k + 1, 52).byte, ' ');
        }
        // The cursor is placed on every row, printed or not.
        const std::pair<int, int> end = c.shown == 10 ? std::pair{11, 1} : std::pair{10, 30};
        // After the tenth row the cursor has moved on to row 11. When the last rows are withheld
        // it still stands where row 10 would have begun.
        EXPECT_EQ(f.cursor(), end) << "level " << c.level;
        EXPECT_EQ(f.g.state.key, "0");
        EXPECT_EQ(f.rng.x, con::Rng{}.x);
    }
}

// The menu is drawn once for level 1, before the first poll raises the level to 66. Spell 2's row
// staying blank after five other keys shows that reading again draws nothing.
TEST_F(SpellTest, OtherKeysAreReadAgainWithoutARedraw) {
    press({"x", keys::up, "a", "z", "-", "0"});
    // A redraw after any of these keys would now show every row.
    term.onPoll = [this](con::ScriptedTerminal&, long) { g.state.player.level = 66; };

    EXPECT_EQ(game::spellMenu(g), Phase::turnStart);
    EXPECT_TRUE(term.scriptDone());
    EXPECT_EQ(g.state.key, "0");
    EXPECT_EQ(textAt(2, 30, 22), " 1=AfinoKeenoff   1IQP");
    for (int row = 3; row <= 10; ++row) EXPECT_EQ(textAt(row, 30, 22), std::string(22, ' ')) << row;
    EXPECT_EQ(rng.x, con::Rng{}.x);
}

// The casting roll

TEST_F(SpellTest, TheCastingRollMeetsTheDifficulty) {
    // draws picks a generator state whose next values bring about the case; drawn is how many of
    // them the menu must use, four or, for a mage, five.
    struct Case {
        const char* what;
        Profession profession;
        float level, iq;
        std::string key;
        std::function<bool(const Draws&)> draws;
        Phase next;
        int drawn;
    };
    const auto sumSix = [](const Draws& r) { return diceSum(r) == 6; };
    // Cases that pass the roll below a spell's level end in spellMenu, because the gate then
    // refuses; castFailure means a missed roll. Spell 3 at level 1 needs 6 + 3 + 1 = 10, which iq
    // 9 plus a roll of 1 just meets and iq 8 misses.
    const Case cases[] = {
        // At level 1 the roll is always 1: difficulty 6 + 3 + floor(n / 2).
        {"spell 3, roll + iq equal to 10", Profession::varas, 1, 9, "3", sumSix, Phase::spellMenu, 4},
        {"spell 3, one short of 10", Profession::varas, 1, 8, "3", sumSix, Phase::castFailure, 4},
        {"spell 9, roll + iq equal to 13", Profession::varas, 1, 12, "9", sumSix, Phase::spellMenu, 4},
        {"spell 9, one short of 13", Profession::varas, 1, 11, "9", sumSix, Phase::castFailure, 4},
        {"spell 8 halves to 4 as well", Profession::varas, 1, 11, "8", sumSix, Phase::castFailure, 4},
        {"high dice beat a low iq", Profession::varas, 1, 3, "1",
         [](const Draws& r) { return diceSum(r) == 15; }, Phase::castFailure, 4},
        // At level 20 the fourth draw rolls 1 to 20 against difficulty 9.
        {"a roll of 8 with iq 1 reaches 9", Profession::varas, 20, 1, "1",
         [&](const Draws& r) { return sumSix(r) && R(r[3], 20) + 1 == 8; }, Phase::heal, 4},
        {"a roll of 7 with iq 1 falls short", Profession::varas, 20, 1, "1",
         [&](const Draws& r) { return sumSix(r) && R(r[3], 20) + 1 == 7; }, Phase::castFailure, 4},
        // A mage's fourth draw adds floor(r * 40 / 4) = 5, the fifth rolls.
        {"a mage reaches 14 with a roll of 13", Profession::maagi, 40, 1, "1",
         [&](const Draws& r) { return sumSix(r) && R(r[3], 10) == 5 && R(r[4], 40) + 1 == 13; }, Phase::heal, 5},
        {"a mage misses 14 with a roll of 12", Profession::maagi, 40, 1, "1",
         [&](const Draws& r) { return sumSix(r) && R(r[3], 10) == 5 && R(r[4], 40) + 1 == 12; },
         Phase::castFailure, 5},
        {"a mage's bonus of 0 at level 3", Profession::maagi, 3, 9, "3",
         [&](const Draws& r) { return sumSix(r) && R(r[4], 3) == 0; }, Phase::spellMenu, 5},
    };
    for (const Case& c : cases) {
        SpellScene f;
        auto& p = f.g.state.player;
        p.profession = c.profession;
        p.level = c.level;
        p.iq = c.iq;
        p.points = 7;
        f.rng = stateWhere(5, c.draws);
        const con::Rng start = f.rng;
        f.press({c.key});

        EXPECT_EQ(game::spellMenu(f.g), c.next) << c.what;
        EXPECT_EQ(f.rng.x, advanced(start, c.drawn).x) << c.what;
        // A passed roll earns the spell's number in points even when the gate then refuses; a
        // missed one earns none.
        const float gained = c.next == Phase::castFailure ? 0 : std::stof(c.key);
        EXPECT_EQ(p.points, 7 + gained) << c.what;
        EXPECT_EQ(p.iq, c.iq) << c.what << ": the menu itself costs nothing";
        EXPECT_EQ(f.g.state.key, c.key);
    }
}

// The menu comes back through the phase it returns, so each of the three keys takes one call. The
// two 9s pass the roll, use four draws and earn 9 points apiece without costing iq; the 0 draws
// nothing and leaves.
TEST_F(SpellTest, ASpellOutOfReachOpensTheMenuAgainWithThePointsKept) {
    // Level 1, iq 20: a roll of 21 against at most 14 + 3 + 4.
    rng = stateWhere(8, [](const Draws& r) { return diceSum(r) <= 14 && diceSum(r, 4) <= 14; });
    const con::Rng start = rng;
    g.state.player.iq = 20;
    press({"9", "9", "0"});

    EXPECT_EQ(game::spellMenu(g), Phase::spellMenu);
    EXPECT_EQ(g.state.player.points, 9);
    EXPECT_EQ(rng.x, advanced(start, 4).x);
    EXPECT_EQ(game::step(g, Phase::spellMenu), Phase::spellMenu);
    EXPECT_EQ(g.state.player.points, 18);
    EXPECT_EQ(rng.x, advanced(start, 8).x) << "choosing again rolls again";
    EXPECT_EQ(game::step(g, Phase::spellMenu), Phase::turnStart);
    EXPECT_EQ(g.state.player.points, 18);
    EXPECT_EQ(g.state.player.iq, 20);
    EXPECT_EQ(rng.x, advanced(start, 8).x);
    EXPECT_TRUE(term.scriptDone());
}

TEST_F(SpellTest, TheGateWantsLevelAndIqAboveTheSpells) {
    struct Case {
        std::string key;
        float level, iq;
        Phase next;
    };
    // From spell 2 on, each threshold is tried from both sides with the other value ample. Both
    // limits are inclusive, and the iq limit is the price on the menu row: spell 3 refuses iq 3
    // and opens at 4, refuses level 6 and opens at 7.
    const Case cases[] = {
        {"1", 1, 20, Phase::heal},           {"1", 66, 1, Phase::heal},
        {"2", 1, 20, Phase::spellMenu},      {"2", 2, 20, Phase::aimedFire},
        {"2", 66, 1, Phase::spellMenu},      {"2", 66, 2, Phase::aimedFire},
        {"3", 6, 20, Phase::spellMenu},      {"3", 7, 20, Phase::lightningBolt},
        {"3", 66, 3, Phase::spellMenu},      {"3", 66, 4, Phase::lightningBolt},
        {"4", 13, 20, Phase::spellMenu},     {"4", 14, 20, Phase::fireBurst},
        {"4", 66, 4, Phase::spellMenu},      {"4", 66, 5, Phase::fireBurst},
        {"5", 16, 20, Phase::spellMenu},     {"5", 17, 20, Phase::pileGrowth},
        {"5", 66, 5, Phase::spellMenu},      {"5", 66, 6, Phase::pileGrowth},
        {"6", 19, 20, Phase::spellMenu},     {"6", 20, 20, Phase::teleport},
        {"6", 66, 7, Phase::spellMenu},      {"6", 66, 8, Phase::teleport},
        {"7", 19, 20, Phase::spellMenu},     {"7", 20, 20, Phase::fullHeal},
        {"7", 66, 7, Phase::spellMenu},      {"7", 66, 8, Phase::fullHeal},
        {"8", 19, 20, Phase::spellMenu},     {"8", 20, 20, Phase::strike},
        {"8", 66, 7, Phase::spellMenu},      {"8", 66, 8, Phase::strike},
        {"9", 19, 25, Phase::spellMenu},     {"9", 20, 20, Phase::earthquake},
        {"9", 66, 19, Phase::spellMenu},     {"9", 66, 20, Phase::earthquake},
    };
    for (const Case& c : cases) {
        SpellScene f;
        auto& p = f.g.state.player;
        p.level = c.level;
        p.iq = c.iq;
        // With this state the roll passes in each row, so the result depends on the gate alone.
        const con::Rng start = easyCast();
        f.rng = start;
        f.press({c.key});

        EXPECT_EQ(game::spellMenu(f.g), c.next) << "spell " << c.key << " level " << c.level << " iq " << c.iq;
        EXPECT_EQ(p.points, std::stof(c.key)) << "points come before the gate";
        EXPECT_EQ(p.iq, c.iq);
        EXPECT_EQ(f.rng.x, advanced(start, 4).x);
    }
}

TEST_F(SpellTest, SpellFivesCostMeetsItsGateAtLevelSeventeen) {
    struct Case {
        float iq;
        std::vector<Phase> phases;  // the menu's result, then the effect's
        float iqLeft;
    };
    // The gate asks for 6 iq as the menu row says, but the effect takes 5: iq 6 opens and ends at
    // 1, while iq 5 is refused and stays whole.
    const Case cases[] = {
        {6, {Phase::pileGrowth, Phase::monsterPhase}, 1},
        {5, {Phase::spellMenu}, 5},
    };
    for (const Case& c : cases) {
        SpellScene f;
        auto& p = f.g.state.player;
        p.level = 17;
        p.iq = c.iq;
        // Dice of 0 make difficulty 5, within reach of any roll with iq 5.
        f.rng = stateWhere(4, [](const Draws& r) { return diceSum(r) == 0; });
        f.press({"5"});

        // Feeding each result back into step runs the cast as a game in progress does. The last
        // phase listed is compared but not run.
        Phase phase = Phase::spellMenu;
        for (Phase expected : c.phases) {
            phase = game::step(f.g, phase);
            EXPECT_EQ(phase, expected) << "iq " << c.iq;
        }
        EXPECT_EQ(p.iq, c.iqLeft) << "iq " << c.iq;
        EXPECT_EQ(p.points, 5);
    }
}

// A failed cast

TEST_F(SpellTest, AFailedCastCostsIqAndNeverLeavesItBelowZero) {
    struct Case {
        float iq;
        std::string key;
        double loss;  // floor(r * iq + spell), fixed by the draw chosen
        float left;
    };
    // The chosen draw fixes the loss. With iq 10 and spell 3, floor(10r + 3) is 5 for r from 0.2
    // up to 0.3. With iq 4 and spell 9, r from 0.5 up to 0.75 gives 11, and 4 - 11 = -7 is raised
    // to 0.
    const Case cases[] = {
        {10, "3", 5, 5},
        {10, "1", 9, 1},
        {10, "1", 10, 0},
        {4, "9", 11, 0},   // below 0: back to 0
        {1, "1", 1, 0},
    };
    for (const Case& c : cases) {
        SpellScene f;
        auto& p = f.g.state.player;
        p.iq = c.iq;
        // castFailure takes the spell's number from the stored key, where the menu leaves it, so a
        // direct call needs it set.
        f.g.state.key = c.key;
        f.g.state.message = "alku";
        const double spell = std::stod(c.key);
        f.rng = stateWhere(1, [&](const Draws& r) { return std::floor(r[0] * c.iq + spell) == c.loss; });
        const con::Rng start = f.rng;

        EXPECT_EQ(game::castFailure(f.g), Phase::turnStart);
        EXPECT_EQ(p.iq, c.left) << "iq " << c.iq << " spell " << c.key;
        EXPECT_EQ(f.g.state.message, "Spellinheitto epaonnistui");
        EXPECT_EQ(f.rng.x, advanced(start, 1).x);
    }
}

TEST_F(SpellTest, AFailedCastFromTheMenuCostsByTheChosenSpell) {
    auto& p = g.state.player;
    p.iq = 12;
    // High dice: difficulty at least 18 + 3, far above 1 + 12.
    rng = stateWhere(5, [](const Draws& r) { return diceSum(r) == 15; });
    // The menu uses the first four values; r[4] is the one left for castFailure.
    const auto r = nextDraws(rng, 5);
    press({"7"});

    EXPECT_EQ(game::spellMenu(g), Phase::castFailure);
    EXPECT_EQ(game::step(g, Phase::castFailure), Phase::turnStart);
    const double left = 12 - std::floor(r[4] * 12 + 7);
    // The loss is 7 to 18, so the sum runs from 5 down to below 0, and results under 1 count as 0.
    EXPECT_EQ(p.iq, left < 1 ? 0 : left);
    EXPECT_EQ(p.points, 0);
    EXPECT_EQ(g.state.key, "7");
}

// Spell 1

TEST_F(SpellTest, HealingAddsTheRollAndThePriestsLevelUpToTheMaximum) {
    struct Case {
        Profession profession;
        float level, health, maxHealth;
    };
    // The priest of level 5 at health 3 gets 1 to 5 from the roll and 5 from the level, ending at
    // 9 to 13. The druid of level 12 would reach at least 15 + 1 + 12 = 28 and is held at 20.
    const Case cases[] = {
        {Profession::varas, 1, 5, 20},    // the roll is always 1
        {Profession::varas, 8, 5, 20},
        {Profession::varas, 8, 18, 20},   // cut to the maximum
        {Profession::pappi, 5, 3, 30},
        {Profession::druidi, 5, 3, 30},
        {Profession::druidi, 12, 15, 20},
        {Profession::maagi, 5, 3, 30},    // no level bonus
    };
    for (const Case& c : cases) {
        SpellScene f;
        auto& p = f.g.state.player;
        p.profession = c.profession;
        p.level = c.level;
        p.health = c.health;
        p.maxHealth = c.maxHealth;
        const con::Rng start = f.rng;
        const double r = nextDraws(start, 1)[0];

        EXPECT_EQ(game::heal(f.g), Phase::turnStart);
        const bool priest = c.profession == Profession::pappi || c.profession == Profession::druidi;
        const double healed = std::floor(r * c.level + 1) + c.health + (priest ? c.level : 0);
        EXPECT_EQ(p.health, std::min<double>(healed, c.maxHealth)) << c.profession << " level " << c.level;
        EXPECT_EQ(p.iq, 9);
        EXPECT_EQ(f.g.state.message, " Parannat haavojasi ");
        EXPECT_EQ(f.rng.x, advanced(start, 1).x);
    }
}

// Spell 2

TEST_F(SpellTest, AimedFireBurnsTheSquareInTheKeysDirection) {
    struct Case {
        std::string key;
        float row, col;
    };
    // The digits lie as on a numeric keypad around the player at (5, 10): 8 is one row up, 3 is
    // one row down and one column right.
    const Case cases[] = {
        {"8", 4, 10}, {"2", 6, 10}, {"4", 5, 9}, {"6", 5, 11},
        {"9", 4, 11}, {"7", 4, 9},  {"3", 6, 11}, {"1", 6, 9},
    };
    for (const Case& c : cases) {
        SpellScene f;
        auto& p = f.g.state.player;
        p.level = 5;
        f.put(3, "orkki", 9, c.row, c.col);
        f.put(5, "rotta", 9, 5, 10);  // next to the target, on the player's square
        f.con.setColor(3, 2);
        // The first value colours the flame and the second sets the damage. At level 5 the roll is
        // 0 to 4 and health changes by 1 minus the roll, so 9 ends between 6 and 10.
        const auto r = nextDraws(f.rng, 2);
        f.press({c.key});

        EXPECT_EQ(game::aimedFire(f.g), Phase::turnStart) << c.key;
        EXPECT_EQ(f.g.state.key, c.key);
        const auto& glyph = f.cell(static_cast<int>(c.row), static_cast<int>(c.col));
        EXPECT_EQ(glyph.byte, '*') << c.key;
        EXPECT_EQ(glyph.fg, R(r[0], 2) * 10 + 4) << c.key;
        EXPECT_EQ(glyph.bg, 2) << "foreground only";
        EXPECT_EQ(f.slot(3).health, 9 - R(r[1], 5) + 1) << c.key;
        EXPECT_EQ(f.slot(5).health, 9);
        EXPECT_EQ(f.g.state.message, "paistat orkkia");
        EXPECT_EQ(p.iq, 8);
        EXPECT_EQ(f.rng.x, advanced(con::Rng{}, 2).x) << c.key;
    }
}

TEST_F(SpellTest, AimedFireShowsItsPromptAndTone) {
    g.con.setColor(3, 0);
    g.state.message = "alku";
    press({"6"});

    EXPECT_EQ(game::aimedFire(g), Phase::turnStart);
    EXPECT_EQ(textAt(15, 1, 17), "suunta[82469731] ");
    EXPECT_EQ(cell(15, 1).fg, 3);
    EXPECT_EQ(cell(15, 16).fg, 3);
    ASSERT_EQ(term.tones().size(), 1u);
    EXPECT_EQ(term.tones()[0].frequency, 0);
    EXPECT_NEAR(term.tones()[0].seconds, 21 * con::kTickSeconds, 1e-9);
    EXPECT_EQ(g.state.message, "alku") << "nobody on the target";
    // With nobody on the target the damage draw is not made, leaving the colour draw alone.
    EXPECT_EQ(rng.x, advanced(con::Rng{}, 1).x);
}

// At level 1 the roll is 0, so 4 - 0 + 1 gives 5: health rises by one, and the message still names
// the monster.
TEST_F(SpellTest, AimedFireAtLevelOneGivesAMonsterOneHealth) {
    put(2, "rotta", 4, 4, 10);
    press({"8"});

    EXPECT_EQ(game::aimedFire(g), Phase::turnStart);
    EXPECT_EQ(slot(2).health, 5);
    EXPECT_EQ(g.state.message, "paistat rottaa");
    EXPECT_EQ(rng.x, advanced(con::Rng{}, 2).x);
}

TEST_F(SpellTest, AimedFireHitsEverySlotOnTheTargetAndTheLastNamesIt) {
    auto& p = g.state.player;
    p.level = 7;
    put(2, "rotta", 6, 6, 11);
    put(7, "lepakko", -3, 6, 11);  // dead slots burn too
    put(8, "orkki", 6, 6, 12);
    // r[0] is the flame's colour. Slots 2 and 7 then draw in slot order, and slot 8, one column
    // off, draws nothing. A hit replaces the message, so the later slot's name remains.
    const auto r = nextDraws(rng, 3);
    press({"3"});

    EXPECT_EQ(game::aimedFire(g), Phase::turnStart);
    EXPECT_EQ(slot(2).health, 6 - R(r[1], 7) + 1);
    EXPECT_EQ(slot(7).health, -3 - R(r[2], 7) + 1);
    EXPECT_EQ(slot(8).health, 6);
    EXPECT_EQ(g.state.message, "paistat lepakkoa");
    EXPECT_EQ(rng.x, advanced(con::Rng{}, 3).x);
}

TEST_F(SpellTest, AimedFireReadsAgainAfterKeysThatAimNowhere) {
    struct Case {
        Profession profession;
        float level;
        bool feeds;
    };
    // Feeding needs both a mage and level 10: the thief of level 20 and the mage of level 9 leave
    // the fire at (3, 4) with fuel 2.
    const Case cases[] = {
        {Profession::varas, 20, false},
        {Profession::maagi, 9, false},
        {Profession::maagi, 10, true},
        {Profession::maagi, 30, true},
    };
    for (const Case& c : cases) {
        SpellScene f;
        auto& p = f.g.state.player;
        p.profession = c.profession;
        p.level = c.level;
        f.put(4, "rotta", 30, 5, 10);  // on the player's square: the target of the stray keys
        f.put(6, "orkki", 30, 4, 11);
        const auto r = nextDraws(f.rng, 6);
        // The first three keys leave the target on the player's own square. Slot 4 stands there
        // and must stay at 30, since damage waits for a key that aims elsewhere.
        f.press({"x", "5", keys::up, "9"});

        EXPECT_EQ(game::aimedFire(f.g), Phase::turnStart);
        EXPECT_TRUE(f.term.scriptDone());
        EXPECT_EQ(f.g.state.key, "9");
        const auto& room = f.g.state.room;
        const int fed = c.feeds ? 4 : 0;  // once for every key read
        double fuel = 2;
        // The amount is rounded to the nearest whole number: at level 10 a value of 0.5 gives
        // floor(1.25 + 0.5) = 1, which is added to the fuel.
        for (int i = 0; i < fed; ++i) fuel = std::floor(r[i] * c.level / 4 + 0.5) + fuel;
        EXPECT_EQ(room.fireFuel, fuel) << c.profession << " level " << c.level;
        EXPECT_EQ(room.fireRow, c.feeds ? 4 : 3);
        EXPECT_EQ(room.fireCol, c.feeds ? 11 : 4);
        const bool mage = c.profession == Profession::maagi;
        const auto& glyph = f.cell(4, 11);
        EXPECT_EQ(glyph.byte, mage ? 0x0F : '*');
        // The mage's glyph has a fixed colour, but the colour value is still drawn. So the damage
        // value comes at fed + 1 for both professions, and the total is fed + 2.
        EXPECT_EQ(glyph.fg, mage ? 12 : R(r[fed], 2) * 10 + 4);
        EXPECT_EQ(f.slot(4).health, 30);
        EXPECT_EQ(f.slot(6).health, 30 - R(r[fed + 1], c.level) + 1);
        EXPECT_EQ(f.rng.x, advanced(con::Rng{}, fed + 2).x) << c.profession << " level " << c.level;
    }
}

TEST_F(SpellTest, AMageAimingAtTheFramePutsTheFireThere) {
    auto& p = g.state.player;
    p.profession = Profession::maagi;
    p.level = 12;
    // From row 2 the key 8 aims at row 1, part of the frame. The target is not held to the floor:
    // fire and damage both land there.
    p.row = 2;
    put(1, "rotta", 8, 1, 10);  // parked there, it is hit like any other slot
    const auto r = nextDraws(rng, 3);
    press({"8"});

    EXPECT_EQ(game::aimedFire(g), Phase::turnStart);
    EXPECT_EQ(g.state.room.fireRow, 1);
    EXPECT_EQ(g.state.room.fireCol, 10);
    EXPECT_EQ(g.state.room.fireFuel, std::floor(r[0] * 12 / 4 + 0.5) + 2);
    EXPECT_EQ(cell(1, 10).byte, 0x0F);
    EXPECT_EQ(slot(1).health, 8 - R(r[2], 12) + 1);
    EXPECT_EQ(rng.x, advanced(con::Rng{}, 3).x);
}

// Spell 3

TEST_F(SpellTest, TheLightningBoltTakesItsRangeAndDirection) {
    struct Case {
        Profession profession;
        float level, strength, iq;
    };
    // At level 7 and strength 12 the range is 8 plus 1 or 2. The mage with iq 10 adds floor(6 / 4
    // + 7) = 8, worked out from the iq left after the cost of 4.
    const Case cases[] = {
        {Profession::varas, 7, 12, 10},
        {Profession::varas, 1, 3, 4},
        {Profession::maagi, 7, 12, 10},  // + floor(6 / 4 + 7)
        {Profession::maagi, 20, 5, 23},  // + floor(19 / 4 + 20)
    };
    for (const Case& c : cases) {
        SpellScene f;
        auto& p = f.g.state.player;
        p.profession = c.profession;
        p.level = c.level;
        p.strength = c.strength;
        p.iq = c.iq;
        f.g.state.key = "3";
        f.con.setColor(3);
        const double r = nextDraws(f.rng, 1)[0];
        // Four keys without a direction come first. They must be passed over without another draw,
        // so a single value settles the range.
        f.press({"x", "5", keys::right, "0", "9"});

        EXPECT_EQ(game::lightningBolt(f.g), Phase::boltFlight);
        EXPECT_TRUE(f.term.scriptDone());
        const auto& b = f.g.state.bolt;
        double range = (c.level + 1) + std::floor(r * c.strength / 6 + 1);
        if (c.profession == Profession::maagi) range = std::floor((c.iq - 4) / 4 + c.level) + range;
        EXPECT_EQ(b.range, range) << c.profession << " level " << c.level;
        EXPECT_EQ(b.row, 5);
        EXPECT_EQ(b.col, 10);
        EXPECT_EQ(b.rowStep, -1);
        EXPECT_EQ(b.colStep, 1);
        EXPECT_EQ(p.iq, c.iq - 4);
        EXPECT_EQ(f.g.state.key, "3") << "the direction key has its own place";
        EXPECT_EQ(f.rng.x, advanced(con::Rng{}, 1).x);
    }
}

TEST_F(SpellTest, TheLightningBoltsDirectionKeys) {
    struct Case {
        std::string key;
        float rowStep, colStep;
    };
    // Rows grow downwards, so 8 steps by -1 and 2 by 1; the diagonals combine a row step and a
    // column step.
    const Case cases[] = {
        {"8", -1, 0}, {"2", 1, 0}, {"4", 0, -1}, {"6", 0, 1},
        {"9", -1, 1}, {"7", -1, -1}, {"3", 1, 1}, {"1", 1, -1},
    };
    for (const Case& c : cases) {
        SpellScene f;
        f.press({c.key});
        EXPECT_EQ(game::lightningBolt(f.g), Phase::boltFlight);
        EXPECT_EQ(f.g.state.bolt.rowStep, c.rowStep) << c.key;
        EXPECT_EQ(f.g.state.bolt.colStep, c.colStep) << c.key;
    }
}

TEST_F(SpellTest, TheLightningBoltsPromptKeepsTheColourAndMovesToTheNextZone) {
    struct Case {
        int foreground, background;
    };
    const Case cases[] = {{3, 0}, {14, 1}};  // from the menu, from the use menu
    for (const Case& c : cases) {
        SpellScene f;
        f.con.setColor(c.foreground, c.background);
        f.press({"6"});
        EXPECT_EQ(game::lightningBolt(f.g), Phase::boltFlight);
        // The prompt's 16 characters pass the first print zone of 14 columns, so blanks fill up to
        // column 28 and the cursor waits at 29, the start of the third zone. The blanks carry the
        // colours as well.
        EXPECT_EQ(f.textAt(15, 1, 28), "suunta[82469731]            ");
        for (int col : {1, 16, 17, 28}) {
            EXPECT_EQ(f.cell(15, col).fg, c.foreground) << col;
            EXPECT_EQ(f.cell(15, col).bg, c.background) << col;
        }
        EXPECT_EQ(f.cursor(), (std::pair{15, 29}));
    }
}

// Spell 4

TEST_F(SpellTest, TheFireBurstBurnsTheRingAndTheOwnSquareInSlotOrder) {
    auto& p = g.state.player;
    // Damage is 1 + floor(r * level * 2), here 1 to 6. The spell's cost of 5 takes exactly the iq
    // there is.
    p.level = 3;
    p.iq = 5;
    g.state.message = "alku";
    put(1, "rotta", 20, 4, 9);
    put(3, "orkki", 20, 5, 10);     // the player's own square
    put(4, "peikko", 20, 6, 12);    // two columns away
    put(6, "lepakko", 20, 7, 10);   // two rows away
    put(8, "susi", 20, 6, 11);
    put(9, "haamu", -4, 4, 11);     // dead, still in reach
    g.con.setColor(3, 1);  // as the menu may leave it: the ring is on black
    // Four slots are in reach and draw first, in slot order; the fifth value colours the whole
    // ring. Drawing the colour before the hits would shift all of these values.
    const auto r = nextDraws(rng, 5);

    EXPECT_EQ(game::fireBurst(g), Phase::monsterPhase);
    EXPECT_EQ(slot(1).health, 20 - std::floor(r[0] * 3 * 2) - 1);
    EXPECT_EQ(slot(3).health, 20 - std::floor(r[1] * 3 * 2) - 1);
    EXPECT_EQ(slot(8).health, 20 - std::floor(r[2] * 3 * 2) - 1);
    EXPECT_EQ(slot(9).health, -4 - std::floor(r[3] * 3 * 2) - 1);
    EXPECT_EQ(slot(4).health, 20);
    EXPECT_EQ(slot(6).health, 20);
    // Unlike aimed fire, the burst appends to the message, so the old text and the name of each
    // monster hit stay, the dead one included.
    EXPECT_EQ(g.state.message, "alku paistat rottaa paistat orkkia paistat susia paistat haamua");
    EXPECT_EQ(p.iq, 0);

    const int ringColor = static_cast<int>(R(r[4], 2) * 10 + 4);
    for (auto [row, col] : {std::pair{4, 9}, {4, 10}, {4, 11}, {5, 9}, {5, 11}, {6, 9}, {6, 10}, {6, 11}}) {
        EXPECT_EQ(cell(row, col).byte, '*') << row << "," << col;
        EXPECT_EQ(cell(row, col).fg, ringColor);
        EXPECT_EQ(cell(row, col).bg, 0);
    }
    EXPECT_EQ(cell(5, 10).byte, ' ') << "the player's own square is left alone";
    EXPECT_EQ(cell(5, 12).byte, ' ');
    ASSERT_EQ(term.tones().size(), 1u);
    EXPECT_EQ(term.tones()[0].frequency, 0);
    EXPECT_NEAR(term.tones()[0].seconds, 23 * con::kTickSeconds, 1e-9);
    EXPECT_EQ(rng.x, advanced(con::Rng{}, 5).x);
}

// Spells 5 to 8

TEST_F(SpellTest, ThePileGrowsByOneAndForABardByTwo) {
    struct Case {
        Profession profession;
        float before, after;
    };
    // Pile growth costs 5 iq, from 7 down to 2, and works from an empty pile: 0 becomes 1. The
    // pile stays where it is and no value is drawn.
    const Case cases[] = {
        {Profession::varas, 4, 5},
        {Profession::bardi, 4, 6},
        {Profession::varas, 0, 1},
        {Profession::maagi, 2, 3},
    };
    for (const Case& c : cases) {
        SpellScene f;
        f.g.state.player.profession = c.profession;
        f.g.state.player.iq = 7;
        f.g.state.room.pileSize = c.before;
        EXPECT_EQ(game::pileGrowth(f.g), Phase::monsterPhase);
        EXPECT_EQ(f.g.state.room.pileSize, c.after) << c.profession;
        EXPECT_EQ(f.g.state.room.pileRow, 7);
        EXPECT_EQ(f.g.state.room.pileCol, 15);
        EXPECT_EQ(f.g.state.player.iq, 2);
        EXPECT_EQ(f.rng.x, con::Rng{}.x);
    }
}

// Both spells run on one state, so iq goes from 20 to 12 to 4 at 8 apiece. The row is 2 to 8 and
// the column 2 to 20, which keeps the player off the frame. The full heal draws nothing, so the
// generator still stands two values on.
TEST_F(SpellTest, TeleportAndFullHeal) {
    auto& p = g.state.player;
    p.iq = 20;
    g.state.message = "alku";
    const auto r = nextDraws(rng, 2);

    EXPECT_EQ(game::teleport(g), Phase::turnStart);
    EXPECT_EQ(p.row, R(r[0], 7) + 2);
    EXPECT_EQ(p.col, R(r[1], 19) + 2);
    EXPECT_EQ(p.iq, 12);
    EXPECT_EQ(g.state.message, "Seisot eri paikassa");
    EXPECT_EQ(rng.x, advanced(con::Rng{}, 2).x);

    EXPECT_EQ(game::fullHeal(g), Phase::monsterPhase);
    EXPECT_EQ(p.health, 20);
    EXPECT_EQ(p.iq, 4);
    EXPECT_EQ(g.state.message, "Olet taas kunnossa");
    EXPECT_EQ(rng.x, advanced(con::Rng{}, 2).x);
}

TEST_F(SpellTest, TheStrikeHitsTheSquareOfAStraightKeyOrElseTheOwnSquare) {
    struct Case {
        std::string key;
        float row, col;
    };
    // The last four keys fall back on the player's own square. Diagonal digits and arrow keys are
    // not directions here, and no second key is read.
    const Case cases[] = {
        {"8", 4, 10}, {"2", 6, 10}, {"4", 5, 9}, {"6", 5, 11},
        {"x", 5, 10}, {"9", 5, 10}, {"5", 5, 10}, {keys::left, 5, 10},
    };
    for (const Case& c : cases) {
        SpellScene f;
        auto& p = f.g.state.player;
        p.level = 6;
        p.iq = 9;
        f.g.state.key = "8";
        f.g.state.message = "alku";
        f.put(2, "rotta", 40, c.row, c.col);
        f.put(5, "orkki", 0, c.row, c.col);  // dead slots are struck too
        f.put(7, "susi", 40, 3, 10);         // two rows up: never in reach
        const auto r = nextDraws(f.rng, 2);
        f.press({c.key});

        EXPECT_EQ(game::strike(f.g), Phase::monsterPhase);
        // At level 6 the damage is 0, 6, 12 or 18. The key is printed as a number because an arrow
        // key's last character may not be readable.
        EXPECT_EQ(f.slot(2).health, 40 - R(r[0], 4) * 6) << int(c.key.back());
        EXPECT_EQ(f.slot(5).health, 0 - R(r[1], 4) * 6) << int(c.key.back());
        EXPECT_EQ(f.slot(7).health, 40);
        EXPECT_EQ(f.g.state.message, " NI ");
        EXPECT_EQ(p.iq, 1);
        EXPECT_EQ(f.g.state.key, "8") << "the direction key has its own place";
        EXPECT_EQ(f.rng.x, advanced(con::Rng{}, 2).x);
    }
}

TEST_F(SpellTest, TheStrikesPromptIsMagentaAndEndsAtTheNextZone) {
    g.con.setColor(3, 1);
    press({"6"});
    EXPECT_EQ(game::strike(g), Phase::monsterPhase);
    // Twelve characters fit in the first 14-column zone, so two blanks in the prompt's colour
    // complete it and the cursor stops at 15. The colours set before, 3 on 1, must not show.
    EXPECT_EQ(textAt(15, 1, 15), "suunta[8246]   ");
    for (int col : {1, 12, 13, 14}) {
        EXPECT_EQ(cell(15, col).fg, 5) << col;
        EXPECT_EQ(cell(15, col).bg, 0) << col;
    }
    EXPECT_EQ(cursor(), (std::pair{15, 15}));
}

// Whole casts through the menu

TEST_F(SpellTest, ACastThroughTheMenuLeavesTheMenusDigitOrThePromptsKey) {
    struct Case {
        std::string spell, direction;
        std::vector<Phase> phases;
        std::string keyAfter;
    };
    // Aimed fire stores its direction in the shared key and overwrites the menu's digit; the bolt
    // and the strike keep theirs elsewhere, and the burst asks for none.
    const Case cases[] = {
        {"3", "6", {Phase::lightningBolt, Phase::boltFlight}, "3"},
        {"8", "4", {Phase::strike, Phase::monsterPhase}, "8"},
        {"2", "6", {Phase::aimedFire, Phase::turnStart}, "6"},
        {"4", "", {Phase::fireBurst, Phase::monsterPhase}, "4"},
    };
    for (const Case& c : cases) {
        SpellScene f;
        f.g.state.player.level = 66;
        f.g.state.player.iq = 20;
        f.rng = easyCast();
        f.press({c.spell});
        if (!c.direction.empty()) f.press({c.direction});

        Phase phase = Phase::spellMenu;
        for (Phase expected : c.phases) {
            phase = game::step(f.g, phase);
            EXPECT_EQ(phase, expected) << "spell " << c.spell;
        }
        EXPECT_TRUE(f.term.scriptDone());
        EXPECT_EQ(f.g.state.key, c.keyAfter) << "spell " << c.spell;
        EXPECT_EQ(f.g.state.player.points, std::stof(c.spell));
    }
}

// Runs the bolt through to its end. One boltFlight step brings the range below 1 and hands over to
// the next turn, and the cost of 4 is taken once, leaving 16 of 20 iq.
TEST_F(SpellTest, TheLightningBoltFromTheMenuFliesInTheMenusColour) {
    g.state.player.level = 66;
    g.state.player.iq = 20;
    rng = easyCast();
    press({"3", "6"});

    EXPECT_EQ(game::step(g, Phase::spellMenu), Phase::lightningBolt);
    EXPECT_EQ(game::step(g, Phase::lightningBolt), Phase::boltFlight);
    EXPECT_EQ(cell(15, 1).fg, 3);
    EXPECT_EQ(game::step(g, Phase::boltFlight), Phase::turnStart);
    EXPECT_LT(g.state.bolt.range, 1);
    EXPECT_EQ(g.state.message, "salama sinkoilee");
    EXPECT_EQ(g.state.player.iq, 16);
}

}  // namespace
