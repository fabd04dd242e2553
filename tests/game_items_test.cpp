// The mood screen, yoga, the pick-up, the use menu and the items it applies.
// Expected values are worked out from the raw generator values each action
// must draw, and the generator's end state pins how many it drew.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "console/keys.hpp"
#include "console/testing.hpp"
#include "game_fixture.hpp"

namespace {

using game::Phase;
using game::Player;

// A state whose first draw gives R(n) = value.
con::Rng firstDrawGives(double n, double value) {
    // The value must be a whole number from 0 to n - 1, or no state fits and stateWhere reports a
    // failure. For example, n = 20 and value = 14 asks for a draw from 0.70 up to but not
    // including 0.75.
    return stateWhere(1, [&](const std::vector<double>& r) { return R(r[0], n) == value; });
}

// The fields the items change, side by side for one comparison.
std::array<float, 20> itemFields(const Player& p) {
    // A field missing from this list can change without a test noticing, so a field that an item
    // starts to affect has to be added here, with the array size raised to match.
    return {p.health,      p.maxHealth,  p.iq,          p.maxIq,         p.strength,
            p.dexterity,   p.points,     p.levelFactor, p.iqRegenPeriod, p.healthRegenPeriod,
            p.missileSkill, p.ammo,      p.bandAids,    p.ductTape,      p.fireToys,
            p.lightningToys, p.bottles,  p.banjos,      p.mood,          p.level};
}

// A known player in a room without live monsters. It is a plain struct, apart from the gtest
// fixture, so that a loop can build a new one for each case and no case sees the screen, script or
// counts left by the one before.
struct ItemScene : GameFixture {
    ItemScene() {
        parkAllMonsters();
        Player& p = g.state.player;
        // Row 5, column 10 has to be a floor square, because useMenu refuses to open elsewhere.
        p.row = 5;
        p.col = 10;
        p.race = game::Race::ihminen;
        p.profession = game::Profession::varas;
        p.level = 4;
        // Health and iq start below their maxima, so that an item that fills health up has
        // something to change and a gain past maxIq can be told from a capped one.
        p.health = 10;
        p.maxHealth = 14;
        p.iq = 10;
        p.maxIq = 12;
        p.strength = 8;
        p.dexterity = 9;
        p.points = 7;
        p.levelFactor = 3;
        p.iqRegenPeriod = 5;
        p.healthRegenPeriod = 3;
        p.turn = 6;
        // A marker text. Tests that find it again afterwards know that the action left the message
        // alone, which an empty text would not tell apart from a message that was cleared.
        g.state.message = " ennen ";
    }

    std::string row(int r) const { return con::rowText(con.screen(), r); }
    const con::Cell& cell(int r, int c) const { return con.screen().at(r, c); }

    // Columns [col, col + text length) of a row.
    std::string at(int r, int col, std::size_t length) const { return row(r).substr(col - 1, length); }

    // Clears what the use menu lists. The weapon has no count of its own: its line depends on
    // missileSkill, so that is zeroed along with the ammunition.
    void carryNothing() {
        Player& p = g.state.player;
        p.bandAids = p.ductTape = p.fireToys = p.lightningToys = p.bottles = p.banjos = 0;
        p.missileSkill = p.ammo = 0;
    }
};

// The test object is a scene itself, for tests with a single course of events. Tests that loop
// over a table build their own scene f and leave this one unused.
struct ItemTest : ::testing::Test, ItemScene {};

// A text of `width` bytes: `text` from `col` on, spaces elsewhere.
std::string lineWith(int col, const std::string& text, std::size_t width = 80) {
    // The replaced blanks are as many as the text is long, so the line keeps its width as long as
    // the text fits. A text running past the end would make the line longer, and it would then
    // match no screen row.
    std::string line(width, ' ');
    line.replace(col - 1, text.size(), text);
    return line;
}

// Mood screen.

TEST_F(ItemTest, EachMoodShowsItsPaddedWordInItsColourAboveTheKeys) {
    struct Case {
        float mood;
        const char* word;
        int color;
    };
    // The colour follows the distance from 0 and the word follows the sign as well: moods -2 and 2
    // share colour 3 but not their text.
    const Case cases[] = {
        {-3, "Kauhuissaan   ", 11}, {-2, "Pelokas       ", 3},  {-1, "Varovainen    ", 9},
        {0, "Normaali      ", 1},   {1, "Vihainen      ", 9},   {2, "Hyvin vihainen", 3},
        {3, "Raivoisa       ", 11},
    };
    for (const Case& c : cases) {
        ItemScene f;
        // Row 15 still holds the turn's message: the padding must cover it.
        f.con.setColor(7, 2);
        f.con.locate(15, 1);
        f.con.printText("XXXXXXXXXXXXXXXXXXXX");
        f.g.state.player.mood = c.mood;
        f.term.script("z");

        // The mood screen leads back to turnStart and not to monsterPhase, so changing the mood
        // gives the monsters no move.
        EXPECT_EQ(game::moodScreen(f.g), Phase::turnStart);
        const std::string word = c.word;
        // The X characters to the right must survive, which pins the printed length. Raivoisa is
        // padded to 15 bytes and leaves 5 of the 20, the other words take 14 and leave 6.
        EXPECT_EQ(f.at(15, 1, 20), word + std::string(20 - word.size(), 'X')) << c.mood;
        EXPECT_EQ(f.at(16, 1, 6), "[-+Z] ") << c.mood;
        for (int col = 1; col <= static_cast<int>(word.size()); ++col) {
            EXPECT_EQ(f.cell(15, col).fg, c.color) << c.mood << " col " << col;
            EXPECT_EQ(f.cell(15, col).bg, 2) << "the background is kept";
        }
        EXPECT_EQ(f.cell(16, 1).fg, c.color);
        EXPECT_EQ(f.g.state.player.mood, c.mood);
        EXPECT_EQ(f.g.state.key, "z");
        // A default Rng is the state each scene starts from, so finding it unchanged means that no
        // draw was made.
        EXPECT_EQ(f.rng.x, con::Rng{}.x);
    }
}

TEST_F(ItemTest, PlusAndMinusStepTheMoodAndStopAtTheEnds) {
    struct Case {
        float mood;
        std::vector<std::string> keys;
        float endMood;
        const char* word;
        int color;
    };
    // The mood moves one step a key and is held within -3 to 3. From 0 the keys + - - give 1, 0
    // and -1. From -3, six plus keys reach 3 and the seventh changes nothing.
    const Case cases[] = {
        {3, {"+", "Z"}, 3, "Raivoisa       ", 11},
        {3, {"+", "+", "+", "z"}, 3, "Raivoisa       ", 11},
        {-3, {"-", "Z"}, -3, "Kauhuissaan   ", 11},
        {2, {"+", "+", "z"}, 3, "Raivoisa       ", 11},
        {0, {"-", "-", "z"}, -2, "Pelokas       ", 3},
        {0, {"+", "-", "-", "Z"}, -1, "Varovainen    ", 9},
        {-3, {"+", "+", "+", "+", "+", "+", "+", "z"}, 3, "Raivoisa       ", 11},
    };
    for (const Case& c : cases) {
        ItemScene f;
        f.g.state.player.mood = c.mood;
        for (const std::string& k : c.keys) f.term.script(k);

        EXPECT_EQ(game::moodScreen(f.g), Phase::turnStart);
        EXPECT_EQ(f.g.state.player.mood, c.endMood) << c.mood;
        // Fifteen columns are read, so the words padded to 14 bytes get one more blank. Nothing
        // was printed on row 15 beforehand in these cases, so column 15 is blank.
        EXPECT_EQ(f.at(15, 1, 15), std::string(c.word) + (std::string(c.word).size() < 15 ? " " : ""));
        EXPECT_EQ(f.cell(15, 1).fg, c.color) << c.mood;
        EXPECT_EQ(f.g.state.key, c.keys.back());
        EXPECT_TRUE(f.term.scriptDone());
    }
}

TEST_F(ItemTest, AMoodPastTheEndsKeepsTheColourAlreadySet) {
    // The colour is chosen before the mood is pulled back into range, and a
    // mood of 4 or -4 has none of its own.
    struct Case {
        float mood;
        float endMood;
        const char* word;
    };
    const Case cases[] = {{4, 3, "Raivoisa       "}, {-4, -3, "Kauhuissaan   "}};
    for (const Case& c : cases) {
        ItemScene f;
        // Colour 6 belongs to none of the moods, so finding it on the word means that no mood
        // colour was set.
        f.con.setColor(6, 1);
        f.g.state.player.mood = c.mood;
        f.term.script("z");

        EXPECT_EQ(game::moodScreen(f.g), Phase::turnStart);
        EXPECT_EQ(f.g.state.player.mood, c.endMood);
        EXPECT_EQ(f.at(15, 1, 14), std::string(c.word).substr(0, 14));
        EXPECT_EQ(f.cell(15, 1).fg, 6) << c.mood;
        EXPECT_EQ(f.cell(15, 1).bg, 1) << c.mood;
    }
}

TEST_F(ItemTest, TheMoodScreenIgnoresEveryOtherKey) {
    g.state.player.mood = 1;
    // Z has to come last, because it closes the screen. Each key before it must be read and
    // dropped, even Esc, which ends the game at the command prompt.
    for (const std::string& k : {std::string("x"), std::string("5"), std::string("8"), con::keys::up, con::keys::esc,
                                 std::string("t"), std::string("\r"), std::string("Z")})
        term.script(k);

    EXPECT_EQ(game::moodScreen(g), Phase::turnStart);
    EXPECT_EQ(g.state.player.mood, 1);
    EXPECT_EQ(g.state.key, "Z");
    EXPECT_TRUE(term.scriptDone());
    EXPECT_EQ(at(15, 1, 14), "Vihainen      ");
    EXPECT_EQ(g.state.message, " ennen ");
}

// Yoga.

TEST_F(ItemTest, YogaGainsIqOnlyWhenTheFirstRollBeatsTheSecond) {
    // The gains flag stands for winning the roll, not for a higher iq. A win adds R(2), which may
    // be 0, and then only the third draw tells it from a loss.
    struct Case {
        float iq;
        std::function<bool(const std::vector<double>&)> draws;
        bool gains;
    };
    // The first draw is R(20) and the second R(iq), and a tie loses. With iq 10, rolls of 7 and 7
    // gain nothing, while 8 against 7 goes on to the third draw.
    const Case cases[] = {
        // With iq 0, R(iq) is always 0: any R(20) above 0 succeeds.
        {0, [](const auto& r) { return R(r[0], 20) == 0; }, false},
        {0, [](const auto& r) { return R(r[0], 20) == 1 && R(r[2], 2) == 1; }, true},
        {0, [](const auto& r) { return R(r[0], 20) == 19 && R(r[2], 2) == 0; }, true},
        {10, [](const auto& r) { return R(r[0], 20) == R(r[1], 10); }, false},
        {10, [](const auto& r) { return R(r[0], 20) < R(r[1], 10); }, false},
        {10, [](const auto& r) { return R(r[0], 20) > R(r[1], 10) && R(r[2], 2) == 1; }, true},
        {25, [](const auto& r) { return R(r[0], 20) > R(r[1], 25) && R(r[2], 2) == 1; }, true},
    };
    for (const Case& c : cases) {
        ItemScene f;
        f.g.state.player.iq = c.iq;
        f.g.state.player.maxIq = 12;
        f.rng = stateWhere(3, c.draws);
        // The action moves f.rng, so its start is kept. Both the expected draws and the expected
        // end state are worked out from this copy.
        const con::Rng start = f.rng;
        const auto r = nextDraws(start, 3);

        EXPECT_EQ(game::yoga(f.g), Phase::monsterPhase);
        EXPECT_EQ(f.g.state.message, "Joogaat");
        // Above the maximum until the next turn start caps it.
        EXPECT_EQ(f.g.state.player.iq, c.gains ? R(r[2], 2) + c.iq : c.iq) << c.iq;
        EXPECT_EQ(f.rng.x, advanced(start, c.gains ? 3 : 2).x) << c.iq;
    }
}

// Pick-up.

TEST_F(ItemTest, ThePickUpRollGivesOneItemOfItsRow) {
    struct Case {
        double roll;
        std::function<void(Player&, double extra)> gain;
    };
    // The roll is R(11), so it runs from 0 to 10. Only a 5 draws again, for 1 to 20 pieces of
    // ammunition: with 12 carried and a second roll of 7, the player ends with 7 + 12 + 1 = 20.
    const Case cases[] = {
        {0, [](Player& p, double) { p.bandAids += 1; }},
        {3, [](Player& p, double) { p.bandAids += 1; }},
        {4, [](Player& p, double) { p.bandAids += 1; }},
        {5, [](Player& p, double extra) { p.ammo = static_cast<float>(R(extra, 20) + p.ammo + 1); }},
        {6, [](Player& p, double) { p.ductTape += 1; }},
        {7, [](Player& p, double) { p.fireToys += 1; }},
        {8, [](Player& p, double) { p.lightningToys += 1; }},
        {9, [](Player& p, double) { p.bottles += 1; }},
        {10, [](Player& p, double) { p.missileSkill += 1; }},
    };
    for (const Case& c : cases) {
        ItemScene f;
        Player& p = f.g.state.player;
        p.ammo = 12;
        // Counts that start above zero show that the item is added to what is carried, where a
        // plain assignment of 1 would fail.
        p.bandAids = 2;
        f.g.state.room.pileSize = 3;
        f.rng = firstDrawGives(11, c.roll);
        const con::Rng start = f.rng;
        const auto r = nextDraws(start, 2);
        // The expected player is a copy taken after the setup and changed by the case alone.
        // Comparing the whole field list then also catches a pick-up that touches a second field.
        Player expected = p;
        c.gain(expected, r[1]);

        EXPECT_EQ(game::pickUp(f.g), Phase::turnStart);
        EXPECT_EQ(itemFields(p), itemFields(expected)) << "roll " << c.roll;
        EXPECT_EQ(f.g.state.room.pileSize, 2);
        EXPECT_EQ(f.g.state.message, " ennen ");
        EXPECT_EQ(f.rng.x, advanced(start, c.roll == 5 ? 2 : 1).x) << "roll " << c.roll;
    }
}

TEST_F(ItemTest, TheLastItemEmptiesThePileAndCommaNoLongerPicksUp) {
    auto& room = g.state.room;
    room.pileSize = 1;
    // The pile lies on the player's own square, so the comma refused below can only be refused for
    // the empty pile and not for the place.
    room.pileRow = 5;
    room.pileCol = 10;

    EXPECT_EQ(game::pickUp(g), Phase::turnStart);
    EXPECT_EQ(room.pileSize, 0);
    term.script(",");
    // With no pile the comma counts as a wrong key: commandRead beeps and returns its own phase,
    // to read another key within the same turn.
    EXPECT_EQ(game::commandRead(g), Phase::commandRead);
    ASSERT_EQ(term.tones().size(), 1u);
    EXPECT_EQ(term.tones().front().frequency, 44);
}

// Use menu.

TEST_F(ItemTest, WithNothingCarriedTheMenuIsOnlyItsLastTwoLines) {
    // The x scripted below names no item, so the menu closes on it just as it does on z, and the
    // turn passes to the monsters.
    carryNothing();
    con.setColor(7, 3);
    term.script("x");

    EXPECT_EQ(game::useMenu(g), Phase::monsterPhase);
    EXPECT_EQ(row(1), lineWith(35, "[Z]ei mitaan"));
    EXPECT_EQ(row(2), lineWith(30, "mika esine saa kayttoa?"));
    EXPECT_EQ(row(3), std::string(80, ' '));
    EXPECT_EQ(cell(1, 35).fg, 14);
    EXPECT_EQ(cell(2, 30).fg, 14);
    EXPECT_EQ(cell(1, 35).bg, 3) << "only the foreground is set";
    EXPECT_EQ(g.state.key, "x");
    EXPECT_EQ(rng.x, con::Rng{}.x);
}

TEST_F(ItemTest, WithEverythingCarriedEveryLabelAndCountStandsAtItsColumn) {
    struct Case {
        game::Race race;
        const char* weapon;
    };
    // The weapon's name depends on the race alone. Its line shows no number although missileSkill
    // is 7, and neither does the banjo's although five are carried.
    const Case cases[] = {
        {game::Race::hiisi, "Jalkajousi"},   {game::Race::kaapio, "Jalkajousi"},
        {game::Race::peikko, "Linko"},       {game::Race::maahinen, "Linko"},
        {game::Race::hobitti, "Linko"},      {game::Race::ihminen, "Jousi"},
        {game::Race::suurhaltija, "Jousi"},  {game::Race::harmaahaltija, "Jousi"},
        {game::Race::mustahaltija, "Jousi"},
    };
    for (const Case& c : cases) {
        ItemScene f;
        Player& p = f.g.state.player;
        p.race = c.race;
        p.bandAids = 3;
        p.ductTape = 1;
        // Ten here and 123 for the ammunition check that counts of two and three digits print in
        // full, with a single blank on each side.
        p.fireToys = 10;
        p.lightningToys = 4;
        p.bottles = 2;
        p.banjos = 5;
        p.missileSkill = 7;
        p.ammo = 123;
        f.term.script("z");

        EXPECT_EQ(game::useMenu(f.g), Phase::monsterPhase);
        const std::vector<std::string> expected = {
            lineWith(35, "[L]aastaria: 3 "),
            lineWith(35, "[J]esse-teippi: 1 "),
            lineWith(35, "[T]ulilelu: 10 "),
            lineWith(35, "[S]alamalelu: 4 "),
            lineWith(35, "[P]ullo: 2 "),
            lineWith(35, "[B]anjo:"),
            lineWith(35, c.weapon),
            lineWith(35, "[A]mmuksia: 123 "),
            lineWith(35, "[Z]ei mitaan"),
            lineWith(30, "mika esine saa kayttoa?"),
        };
        for (int r = 1; r <= 10; ++r) EXPECT_EQ(f.row(r), expected[r - 1]) << c.weapon << " row " << r;
        EXPECT_EQ(f.row(11), std::string(80, ' '));
        // Column 47 holds the 1 of 123: the label fills columns 35 to 45 and column 46 is the
        // blank before the number.
        EXPECT_EQ(f.cell(8, 47).fg, 14) << "counts in the menu's colour";
    }
}

TEST_F(ItemTest, OnlyShownLinesTakeARow) {
    struct Case {
        std::function<void(Player&)> carry;
        std::vector<std::string> lines;
    };
    // Each case leaves gaps in the carried items, and the lines below a gap must move up. The
    // order stays that of the full menu, so ammunition comes after the toys even when all between
    // them is missing.
    const Case cases[] = {
        {[](Player& p) {
             p.ductTape = 2;
             p.ammo = 1;
         },
         {"[J]esse-teippi: 2 ", "[A]mmuksia: 1 "}},
        {[](Player& p) {
             p.banjos = 1;
             p.missileSkill = 1;
         },
         {"[B]anjo:", "Jousi"}},
        {[](Player& p) { p.bottles = 6; }, {"[P]ullo: 6 "}},
        {[](Player& p) {
             p.bandAids = 8;
             p.lightningToys = 1;
             p.ammo = 305;
         },
         {"[L]aastaria: 8 ", "[S]alamalelu: 1 ", "[A]mmuksia: 305 "}},
    };
    for (const Case& c : cases) {
        ItemScene f;
        f.carryNothing();
        c.carry(f.g.state.player);
        f.term.script("Z");

        EXPECT_EQ(game::useMenu(f.g), Phase::monsterPhase);
        // The two closing lines follow directly on the last item: after three items they stand on
        // rows 4 and 5.
        const int n = static_cast<int>(c.lines.size());
        for (int r = 1; r <= n; ++r) EXPECT_EQ(f.row(r), lineWith(35, c.lines[r - 1])) << c.lines[0];
        EXPECT_EQ(f.row(n + 1), lineWith(35, "[Z]ei mitaan")) << c.lines[0];
        EXPECT_EQ(f.row(n + 2), lineWith(30, "mika esine saa kayttoa?")) << c.lines[0];
    }
}

TEST_F(ItemTest, TheMenuNeedsAFloorSquare) {
    struct Square {
        float row, col;
    };
    // One square on each side: left, right, top and bottom.
    for (const Square sq : {Square{5, 1}, Square{5, 21}, Square{1, 11}, Square{9, 11}}) {
        ItemScene f;
        f.g.state.player.row = sq.row;
        f.g.state.player.col = sq.col;

        // No key is read: an empty script would throw.
        EXPECT_EQ(game::useMenu(f.g), Phase::turnStart);
        EXPECT_EQ(f.g.state.message, "Ei tilaa");
        EXPECT_EQ(f.row(1), std::string(80, ' '));
        // The key is still empty, so the refusal came before a key was read, and the blank first
        // row shows that it came before the menu was drawn.
        EXPECT_EQ(f.g.state.key, "");
    }
}

TEST_F(ItemTest, TheChosenKeyAppliesItsItemOrPassesTheTurn) {
    struct Case {
        const char* key;
        bool carried;
        Phase next;
        std::function<void(Player&)> effect;  // on a player that carries one of everything
    };
    const auto none = [](Player&) {};
    // A carried item is either applied at once, ending in monsterPhase, or handed on to a phase of
    // its own. For the banjo and the bottle the menu changes no field itself: bottleDrink takes
    // the bottle away later, and banjoPlay leaves the banjos as they were.
    const Case cases[] = {
        // Not carried: the turn starts again, the monsters do not move.
        {"l", false, Phase::turnStart, none},
        {"J", false, Phase::turnStart, none},
        {"t", false, Phase::turnStart, none},
        {"S", false, Phase::turnStart, none},
        {"p", false, Phase::turnStart, none},
        {"B", false, Phase::turnStart, none},
        // A key that names no item gives the monsters their turn.
        {"x", false, Phase::monsterPhase, none},
        {"5", true, Phase::monsterPhase, none},
        {"8", true, Phase::monsterPhase, none},
        {"z", true, Phase::monsterPhase, none},
        {"Z", false, Phase::monsterPhase, none},
        {"u", true, Phase::monsterPhase, none},
        // The shot needs nothing here: shoot makes its own tests.
        {"a", false, Phase::shoot, none},
        {"A", true, Phase::shoot, none},
        {"b", true, Phase::banjoPlay, none},
        {"P", true, Phase::bottleDrink, none},
        {"L", true, Phase::monsterPhase,
         [](Player& p) {
             p.bandAids -= 1;
             p.health += 1;
         }},
        {"j", true, Phase::monsterPhase,
         [](Player& p) {
             p.ductTape -= 1;
             p.health = p.maxHealth;
         }},
        {"T", true, Phase::fireBurst,
         [](Player& p) {
             // The menu itself spends the toy and gives the iq, before fireBurst runs. Here iq
             // goes from 10 to 15, past the maxIq of 12, so the menu must not cap it.
             p.fireToys -= 1;
             p.iq += 5;
         }},
        {"s", true, Phase::lightningBolt,
         [](Player& p) {
             p.lightningToys -= 1;
             p.iq += 4;
         }},
    };
    for (const Case& c : cases) {
        ItemScene f;
        Player& p = f.g.state.player;
        f.carryNothing();
        if (c.carried) {
            // Everything is carried at once, so the comparison below also shows that a key leaves
            // the other items alone.
            p.bandAids = p.ductTape = p.fireToys = p.lightningToys = p.bottles = p.banjos = 1;
            p.missileSkill = p.ammo = 1;
        }
        Player expected = p;
        c.effect(expected);
        f.term.script(c.key);

        EXPECT_EQ(game::useMenu(f.g), c.next) << c.key;
        EXPECT_EQ(itemFields(p), itemFields(expected)) << c.key;
        EXPECT_EQ(f.g.state.key, c.key);
        EXPECT_EQ(f.g.state.message, " ennen ") << c.key;
        // The menu draws nothing, not even for the toys, the banjo or the bottle. The rolls belong
        // to the phases it returns.
        EXPECT_EQ(f.rng.x, con::Rng{}.x) << c.key;
    }
}

TEST_F(ItemTest, BandAidsRaiseHealthAboveTheMaximum) {
    Player& p = g.state.player;
    // Health starts at its maximum, so the two band-aids must take it to 15 and then 16. Duct tape
    // differs: it sets health to the maximum.
    p.health = 14;
    p.maxHealth = 14;
    p.bandAids = 2;
    term.script("l");
    EXPECT_EQ(game::useMenu(g), Phase::monsterPhase);
    term.script("L");
    EXPECT_EQ(game::useMenu(g), Phase::monsterPhase);
    EXPECT_EQ(p.health, 16);
    EXPECT_EQ(p.bandAids, 0);
    // Now none are left: the key is that of an item not carried.
    term.script("l");
    EXPECT_EQ(game::useMenu(g), Phase::turnStart);
    EXPECT_EQ(p.health, 16);
}

TEST_F(ItemTest, TheLightningToysPromptKeepsTheMenusColour) {
    g.state.player.lightningToys = 1;
    // The colour is set to 3 first, so the 14 found at the end can only come from the menu.
    con.setColor(3, 0);
    term.script("s");
    EXPECT_EQ(game::useMenu(g), Phase::lightningBolt);
    EXPECT_EQ(con.screen().foreground(), 14);
}

// Bottle.

TEST_F(ItemTest, EveryBottleResultHasItsEffectAndMessage) {
    struct Case {
        double result;
        const char* message;
        std::function<void(Player&, const std::vector<double>&)> effect;
    };
    // The first draw has chosen the result, so the iq loss uses r[1] and the points loss r[2].
    // With iq 10 and r[1] = 0.35 the loss is 3. With 7 points and r[2] = 0.5 it is floor(4.5) = 4.
    // Since the draws stay below 1, iq keeps at least 1 here, while the points can fall to 0.
    const auto strong = [](Player& p, const std::vector<double>& r) {
        p.iq = static_cast<float>(p.iq - R(r[1], p.iq));
        p.points = static_cast<float>(p.points - std::floor(r[2] * p.points + 1));
    };
    const auto nothing = [](Player&, const std::vector<double>&) {};
    // The result is R(20) + 1, from 1 to 20. Result 15 is left out because it leads to levelUp and
    // not to monsterPhase; it has its own test below.
    const Case cases[] = {
        {20, " Pullossa oli outoa litkua ",
         [](Player& p, const auto&) {
             p.iqRegenPeriod -= 1;
             p.healthRegenPeriod -= 1;
         }},
        {19, " viisautesi kasvaa ", [](Player& p, const auto&) { p.maxIq += 1; }},
        {18, " Tunnet voimiesi kasvavan ", [](Player& p, const auto&) { p.strength += 1; }},
        {17, " notkistut ", [](Player& p, const auto&) { p.dexterity += 1; }},
        {16, " kuntosi kohenee ", [](Player& p, const auto&) { p.maxHealth += 1; }},
        {14, " Se oli virkistavaa ", [](Player& p, const auto&) { p.health = p.maxHealth; }},
        {13, " Olipa vahvaa viinaa ", strong},
        {12, " Olipa vahvaa viinaa ", strong},
        {11, " Olipa vahvaa viinaa ", strong},
        {10, " Olipa vahvaa viinaa ", strong},
        {9, " Olipa vahvaa viinaa ", strong},
        {8, " Olipa vahvaa viinaa ", strong},
        {7, " Pullossa oli vetta ", nothing},
        {6, " Pullossa oli vetta ", nothing},
        {5, " Pullossa oli vetta ", nothing},
        {4, " Pullossa oli vetta ", nothing},
        {3, " Pullossa oli vetta ", nothing},
        {2, " Pullossa oli vetta ", nothing},
        {1, " Pullossa oli vetta ", nothing},
    };
    for (const Case& c : cases) {
        ItemScene f;
        Player& p = f.g.state.player;
        p.bottles = 2;
        // A strong drink that leaves something to see on both fields.
        const bool isStrong = c.result >= 8 && c.result <= 13;
        f.rng = isStrong ? stateWhere(3,
                                      [&](const auto& r) {
                                          // The 10 and the 7 are the iq and points set up by
                                          // ItemScene and must change together with them. For a
                                          // loss of 0 iq the test could not see whether the drink
                                          // took effect.
                                          return R(r[0], 20) + 1 == c.result && R(r[1], 10) > 0 && R(r[2], 7) > 0;
                                      })
                         : firstDrawGives(20, c.result - 1);
        const con::Rng start = f.rng;
        const auto r = nextDraws(start, 3);
        Player expected = p;
        expected.bottles = 1;
        c.effect(expected, r);

        EXPECT_EQ(game::bottleDrink(f.g), Phase::monsterPhase) << c.result;
        EXPECT_EQ(itemFields(p), itemFields(expected)) << c.result;
        EXPECT_EQ(f.g.state.message, c.message) << c.result;
        EXPECT_EQ(f.rng.x, advanced(start, isStrong ? 3 : 1).x) << c.result;
    }
}

TEST_F(ItemTest, OddWaterKeepsTheRegenerationPeriodsAtOneOrMore) {
    struct Case {
        float iqPeriod, healthPeriod, endIq, endHealth;
    };
    // Each period is held at 1 by itself: from 1 and 4 the first stays at 1 while the second still
    // falls to 3.
    const Case cases[] = {{1, 1, 1, 1}, {1, 4, 1, 3}, {2, 1, 1, 1}};
    for (const Case& c : cases) {
        ItemScene f;
        Player& p = f.g.state.player;
        p.bottles = 1;
        p.iqRegenPeriod = c.iqPeriod;
        p.healthRegenPeriod = c.healthPeriod;
        f.rng = firstDrawGives(20, 19);

        EXPECT_EQ(game::bottleDrink(f.g), Phase::monsterPhase);
        EXPECT_EQ(p.iqRegenPeriod, c.endIq);
        EXPECT_EQ(p.healthRegenPeriod, c.endHealth);
    }
}

TEST_F(ItemTest, BottleFifteenGoesStraightToALevelUpThatRestoresTheFactor) {
    Player& p = g.state.player;
    p.bottles = 1;
    // A roll of 14 is result 15, since the bottle adds 1 to R(20).
    rng = firstDrawGives(20, 14);
    const con::Rng start = rng;

    EXPECT_EQ(game::bottleDrink(g), Phase::levelUp);
    // The bottle takes one off the factor and levelUp puts one back, so it goes from 3 to 2 and to
    // 3 again. A level gained this way leaves the factor where it was, and the two changes have to
    // stay in step.
    EXPECT_EQ(p.levelFactor, 2);
    EXPECT_EQ(p.bottles, 0);
    EXPECT_EQ(g.state.message, " ennen ");
    EXPECT_EQ(rng.x, advanced(start, 1).x);

    term.script("d");
    EXPECT_EQ(game::levelUp(g), Phase::turnStart);
    EXPECT_EQ(p.levelFactor, 3);
    EXPECT_EQ(p.level, 5);
}

TEST_F(ItemTest, AStrongDrinkAtZeroIqAndZeroPoints) {
    // R(0) is 0 and floor(r * 0 + 1) is 1, whatever the draws.
    for (double result = 8; result <= 13; ++result) {
        ItemScene f;
        Player& p = f.g.state.player;
        p.bottles = 1;
        p.iq = 0;
        p.points = 0;
        f.rng = firstDrawGives(20, result - 1);
        const con::Rng start = f.rng;

        EXPECT_EQ(game::bottleDrink(f.g), Phase::monsterPhase);
        EXPECT_EQ(p.iq, 0) << result;
        // Points are not held at zero: the loss is at least 1, so a player with none ends at -1.
        EXPECT_EQ(p.points, -1) << result;
        EXPECT_EQ(f.g.state.message, " Olipa vahvaa viinaa ");
        // The draw for the iq loss is made even when there is no iq to lose. Skipping it would
        // shift each later roll of the game.
        EXPECT_EQ(f.rng.x, advanced(start, 3).x) << result;
    }
}

// Banjo.

TEST_F(ItemTest, TheBanjoPlaysWellWhenTheScoreBeatsTheDifficulty) {
    struct Case {
        float dexterity, banjos;
        std::function<bool(const std::vector<double>&)> draws;
        bool good;
    };
    // The highest difficulty: three rolls of 5 and the fixed 3 make 18. The first draw is left
    // free, because it belongs to the score.
    const auto hardest = [](const auto& r) { return R(r[1], 6) == 5 && R(r[2], 6) == 5 && R(r[3], 6) == 5; };
    const Case cases[] = {
        // With 18 banjos the score is at least 19, the difficulty at most 18.
        {0, 18, hardest, true},
        {9, 18, [&](const auto& r) { return hardest(r) && R(r[0], 9) == 0; }, true},
        // One banjo fewer ties the hardest roll: a tie is a bad play.
        {0, 17, hardest, false},
        // Score floor(r * 9) + 1 + 2 against R(6) + R(6) + R(6) + 3.
        {9, 2, [](const auto& r) { return R(r[0], 9) + 3 == R(r[1], 6) + R(r[2], 6) + R(r[3], 6) + 3 + 1; }, true},
        {9, 2, [](const auto& r) { return R(r[0], 9) + 3 == R(r[1], 6) + R(r[2], 6) + R(r[3], 6) + 3; }, false},
        {9, 0, [](const auto& r) { return R(r[0], 9) + 1 < R(r[1], 6) + R(r[2], 6) + R(r[3], 6) + 3; }, false},
    };
    for (const Case& c : cases) {
        ItemScene f;
        Player& p = f.g.state.player;
        p.dexterity = c.dexterity;
        p.banjos = c.banjos;
        // The order of the draws matters: r[0] makes the score, R(dexterity) + 1 + banjos, and
        // r[1] to r[3] make the difficulty. With dexterity 9, two banjos and R(9) = 6 the score is
        // 9, which beats a difficulty of 8 but not one of 9.
        f.rng = stateWhere(4, c.draws);
        const con::Rng start = f.rng;
        const Player before = p;

        // A good play returns to turnStart, so the monsters get no move. Only a bad one hands them
        // the turn.
        EXPECT_EQ(game::banjoPlay(f.g), c.good ? Phase::turnStart : Phase::monsterPhase)
            << c.dexterity << " " << c.banjos;
        EXPECT_EQ(f.g.state.message, c.good ? " soitat banjoa ja hyvin..." : " soitat banjoa ja huonosti...");
        EXPECT_EQ(itemFields(p), itemFields(before)) << "the banjo is not used up";
        // Four draws are made for a good and a bad play alike, and also at dexterity 0, where the
        // first cannot change the score.
        EXPECT_EQ(f.rng.x, advanced(start, 4).x);
    }
}

}  // namespace
