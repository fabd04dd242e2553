// Character creation: the screens and waits, and every roll replayed from the
// same seeded generator, so a missing, extra or reordered draw shows at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "console/keys.hpp"
#include "game/creation.hpp"
#include "game_fixture.hpp"

namespace {

using game::Phase;
using game::Player;

// Both the scripted terminal and the replayed generator take this one time, so changing it changes
// the rolls in both together.
constexpr con::TimeOfDay kClock{13, 37, 42, 17};

// Copies the listed fields into one value, so two players compare with a single EXPECT_EQ. A
// Player field left out of this list is ignored by the whole-player comparisons in this file.
auto fields(const Player& p) {
    return std::tuple(p.name, p.race, p.profession, p.glyphColor, p.glyphBackground, p.maxHealth, p.health,
                      p.strength, p.dexterity, p.maxIq, p.iq, p.missileSkill, p.ammo, p.mood,
                      p.iqRegenPeriod, p.healthRegenPeriod, p.turn, p.level, p.points, p.levelFactor,
                      p.bandAids, p.ductTape, p.fireToys, p.lightningToys, p.bottles, p.banjos);
}

// The generator as the game seeds it from kClock.
con::Rng seededAt(con::TimeOfDay t) {
    // The caller gets a generator of its own: drawing from it never moves the game's, so a test
    // can replay the rolls after the game has finished.
    con::Rng rng;
    con::seedFromClock(rng, con::secondsSinceMidnight(t));
    return rng;
}

// Kept apart from testing::Test so that one test body can build several independent games, each
// with its own terminal and generator.
struct CreationRun : GameFixture {
    // Only a default: a test may set another time before create(), since the seed is taken from
    // the clock during creation.
    CreationRun() { term.setTimeOfDay(kClock); }

    Phase create(const std::string& name, const std::string& race, const std::string& profession) {
        // The keys are queued before creation starts, so they must stand in the order of the
        // screens: 1 to play, the name ended by Enter, then one key each for race and profession.
        term.script("1");
        term.scriptText(name + "\r");
        term.script(race);
        term.script(profession);
        return game::characterCreation(g);
    }
};

struct Creation : testing::Test, CreationRun {};

using con::R;

TEST_F(Creation, ElfBardFollowsTheRollsInOrder) {
    ASSERT_EQ(create("Aino", "1", "7"), Phase::worldSetup);

    con::Rng ref = seededAt(kClock);
    Player e;
    e.name = "Aino";
    e.profession = game::Profession::bardi;
    // The replay starts from these values and overwrites some of them: the IQ period goes from 10
    // to 9 for the elf and 8 for the bard, the health period from 10 straight to 9.
    e.iqRegenPeriod = 10;
    e.healthRegenPeriod = 10;
    e.level = 1;
    e.levelFactor = 3;
    // Elf.
    const double s = R(ref, 3) + 1;
    // The first roll s, 1 to 3, picks the kind of elf and shifts the later formulas. With s = 1
    // the missile skill is 5, dexterity gains 2 and strength 1; with s = 3 these are 3, 0 and 3.
    e.missileSkill = 6 - s;
    e.glyphColor = s == 1 ? 15 : s == 2 ? 7 : 8;
    e.race = s == 1 ? game::Race::suurhaltija : s == 2 ? game::Race::harmaahaltija : game::Race::mustahaltija;
    e.bottles = 1;
    e.banjos = R(ref, 4) + 1;
    e.iqRegenPeriod = 9;
    const double dex1 = R(ref, 8);
    const double dex2 = R(ref, 8);
    e.dexterity = dex1 + dex2 + 4 + (3 - s);
    e.strength = R(ref, 6) + 1 + s;
    const double iq1 = R(ref, 6);
    const double iq2 = R(ref, 6);
    e.maxIq = iq1 + iq2 + 4 + s;
    e.maxHealth = R(ref, 6) + 1 + s;
    // Bard.
    e.missileSkill = R(ref, 8) + e.missileSkill + 1;
    e.ammo = R(ref, 20);
    e.levelFactor = 2;
    e.maxIq += 1;
    e.bottles = R(ref, 4) + e.bottles + 1;
    e.banjos = R(ref, 10) + e.banjos + 1;
    e.maxHealth = R(ref, 4) + e.maxHealth + 1;
    e.dexterity = R(ref, 6) + e.dexterity + 1;
    e.strength = R(ref, 4) + e.strength + 1;
    e.bandAids = R(ref, 4) + 1;
    e.ductTape = R(ref, 2);
    e.fireToys = R(ref, 4) + 1;
    e.lightningToys = R(ref, 4) + 1;
    e.iqRegenPeriod = 8;
    e.healthRegenPeriod = 9;
    // No elf bard reaches a clamp; the ammunition bonus comes last.
    const double bonus = R(ref, e.missileSkill) + 1;
    e.ammo += R(ref, 20) * bonus + 1;
    // Current values are copied from the maxima only now, after the profession has changed them.
    e.iq = e.maxIq;
    e.health = e.maxHealth;

    EXPECT_EQ(fields(g.state.player), fields(e));
    // Equal fields alone would not reveal an extra draw made after the last roll; equal generator
    // states do.
    EXPECT_EQ(rng.x, ref.x);
    EXPECT_TRUE(g.state.message.empty());
}

TEST_F(Creation, CheatNamedTrollBarbarianLosesTheCheatIqAndIsCutTo20) {
    ASSERT_EQ(create("QZX", "7", "3"), Phase::worldSetup);

    con::Rng ref = seededAt(kClock);
    // Troll on the cheat's 20s; its IQ formula replaces the 20.
    const double dex = R(ref, 3) + 20 + 1;
    const double str1 = R(ref, 8);
    const double str2 = R(ref, 8);
    const double str3 = R(ref, 8);
    const double trollIq = R(ref, 2) + 1;
    const double hlt1 = R(ref, 9);
    const double hlt2 = R(ref, 9);
    // Barbarian.
    const double strGain = R(ref, 8);
    const double hltGain = R(ref, 8);
    const double iqLoss = R(ref, 6);
    // At best 2 - 0 - 1 = 1 and at worst 1 - 5 - 1 = -5, so the expected IQ further down always
    // comes out as 1.
    const double iq = trollIq - iqLoss - 1;
    // No missile skill: R(0) still steps before the R(20).
    EXPECT_EQ(R(ref, 0), 0);
    const double ammo = R(ref, 20) * 1 + 1;
    // These guards show that the uncut sums really exceed 20, so the equalities with 20 below test
    // the cut. The smallest possible sums are 24 for strength, 21 for dexterity and 26 for health.
    ASSERT_GT(str1 + 20 + str2 + str3 + 3 + strGain + 1, 20);
    ASSERT_GT(dex, 20);
    ASSERT_GT(hlt1 + 20 + hlt2 + 5 + hltGain + 1, 20);

    const Player& p = g.state.player;
    EXPECT_EQ(p.race, game::Race::peikko);
    EXPECT_EQ(p.profession, game::Profession::barbaari);
    EXPECT_EQ(p.level, 66);
    EXPECT_EQ(p.maxIq, iq < 1 ? 1 : iq);
    EXPECT_EQ(p.iq, p.maxIq);
    EXPECT_EQ(p.strength, 20);
    EXPECT_EQ(p.dexterity, 20);
    EXPECT_EQ(p.maxHealth, 20);
    EXPECT_EQ(p.health, 20);
    EXPECT_EQ(p.glyphColor, 10);
    EXPECT_EQ(p.iqRegenPeriod, 21);
    EXPECT_EQ(p.healthRegenPeriod, 1);
    EXPECT_EQ(p.levelFactor, 10);
    EXPECT_EQ(p.mood, 3);
    EXPECT_EQ(p.banjos, 0);
    EXPECT_EQ(p.bottles, 1);
    EXPECT_EQ(p.missileSkill, 0);
    EXPECT_EQ(p.ammo, ammo);
    EXPECT_EQ(rng.x, ref.x);
}

TEST_F(Creation, CheatNameMustMatchExactly) {
    // Same keys as the cheat run except for the case of the name; the level then stays 1 instead
    // of 66.
    create("qzx", "7", "3");
    EXPECT_EQ(g.state.player.level, 1);
    EXPECT_EQ(g.state.player.name, "qzx");
}

TEST_F(Creation, MenusIgnoreKeysOutsideTheirChoices) {
    // The same character as a plain run, with junk before each choice.
    CreationRun plain;
    plain.create("Ukko", "3", "9");

    // None of these three keys starts the game; only the 1 that follows does.
    term.script("2");
    term.script(con::keys::up);
    term.script("x");
    term.script("1");
    term.scriptText("Ukko\r");
    // The race menu takes 1 to 7, so 8 and 0 lie just outside on either side. The profession menu
    // uses all of 1 to 9, which leaves 0 and Escape as its junk.
    for (const char* junk : {"8", "0", "a"}) term.script(junk);
    term.script("3");
    for (const char* junk : {"0", "\x1b"}) term.script(junk);
    term.script("9");
    ASSERT_EQ(game::characterCreation(g), Phase::worldSetup);

    // An emptied script proves that the junk keys were read and dropped; the equal generator
    // states below prove that they cost no draws.
    EXPECT_TRUE(term.scriptDone());
    EXPECT_EQ(fields(g.state.player), fields(plain.g.state.player));
    EXPECT_EQ(rng.x, plain.rng.x);
}

TEST_F(Creation, HobbitFarmerIsClampedToLevelFactorOne) {
    // With no name the script sends just Enter, which is accepted and leaves the name empty.
    create("", "3", "9");
    const Player& p = g.state.player;
    EXPECT_EQ(p.name, "");
    EXPECT_EQ(p.race, game::Race::hobitti);
    EXPECT_EQ(p.profession, game::Profession::maanviljelija);
    EXPECT_EQ(p.levelFactor, 1);
    EXPECT_EQ(p.healthRegenPeriod, 12);
    EXPECT_EQ(p.glyphColor, 8);
}

TEST_F(Creation, NinjaFloorsHold) {
    // One clock gives one set of rolls, so this checks the floors for a single ninja.
    create("N", "6", "8");
    EXPECT_GE(g.state.player.strength, 10);
    EXPECT_GE(g.state.player.maxHealth, 9);
}

// Every race with every profession, from several clock times: every field ends
// inside the range the game relies on.
TEST(CreationRanges, EveryRaceAndProfessionEndsInRange) {
    const con::TimeOfDay clocks[] = {{0, 0, 0, 0}, {9, 15, 3, 50}, {17, 59, 59, 99}, {23, 1, 2, 3}};
    for (const con::TimeOfDay& clock : clocks) {
        for (char race = '1'; race <= '7'; ++race) {
            for (char profession = '1'; profession <= '9'; ++profession) {
                // Each of the 4 * 7 * 9 = 252 characters gets a fresh game, so no keys or
                // generator state carry over from the previous one.
                CreationRun c;
                c.term.setTimeOfDay(clock);
                c.create("X", std::string(1, race), std::string(1, profession));
                const Player& p = c.g.state.player;
                SCOPED_TRACE(testing::Message() << p.race << " " << p.profession);
                const float colors[] = {4, 6, 7, 8, 10, 14, 15};
                EXPECT_NE(std::find(std::begin(colors), std::end(colors), p.glyphColor), std::end(colors));
                const float backgrounds[] = {0, 1, 2, 7};
                EXPECT_NE(std::find(std::begin(backgrounds), std::end(backgrounds), p.glyphBackground),
                          std::end(backgrounds));
                // Value, lowest and highest, both ends included. Ammunition can reach 305 when a
                // bard starts with 19 and the bonus adds 19 * 15 + 1 = 286; it is at least 1
                // because the bonus adds 1 even on a roll of 0.
                const std::tuple<float, float, float> ranges[] = {
                    {p.maxHealth, 4, 20},        {p.strength, 3, 20},        {p.dexterity, 2, 20},
                    {p.maxIq, 1, 20},            {p.missileSkill, 0, 15},    {p.ammo, 1, 305},
                    {p.iqRegenPeriod, 7, 21},    {p.healthRegenPeriod, 1, 13}, {p.levelFactor, 1, 12},
                    {p.bandAids, 0, 8},          {p.ductTape, 0, 1},         {p.fireToys, 0, 10},
                    {p.lightningToys, 0, 10},    {p.bottles, 0, 6},          {p.banjos, 0, 14},
                };
                for (const auto& [value, lo, hi] : ranges) {
                    EXPECT_GE(value, lo);
                    EXPECT_LE(value, hi);
                }
                EXPECT_TRUE(p.mood == -1 || p.mood == 0 || p.mood == 3);
                EXPECT_EQ(p.health, p.maxHealth);
                EXPECT_EQ(p.iq, p.maxIq);
                EXPECT_EQ(p.turn, 0);
                EXPECT_EQ(p.points, 0);
                // The name X is not the cheat name, so the level is the ordinary 1.
                EXPECT_EQ(p.level, 1);
            }
        }
    }
}

// Generator steps from `from` to `to` (the generator has full period, so a
// state does not come back within a game's creation).
int drawsBetween(con::Rng from, const con::Rng& to) {
    // Comparing before stepping makes equal states count as 0. The first argument is a copy, so
    // the caller's generator stays put, and -1 means no match within 99 steps.
    for (int steps = 0; steps < 100; ++steps) {
        if (from.x == to.x) return steps;
        con::nextRandom(from);
    }
    return -1;
}

// A missing or extra draw in any race or profession formula shifts every
// later roll of the game; each choice is paired with one of known count.
TEST(CreationDraws, EachRaceAndProfessionMakesItsOwnNumberOfDraws) {
    struct Case {
        const char* race;
        const char* profession;
        int draws;  // race + profession + the two of the ammunition bonus
    };
    // The first seven rows vary the race under profession 9 and the rest vary the profession under
    // race 4, so 15 runs cover each choice without trying all 63 pairs.
    const Case cases[] = {
        {"1", "9", 8 + 2 + 2},  {"2", "9", 8 + 2 + 2},  {"3", "9", 8 + 2 + 2}, {"4", "9", 7 + 2 + 2},
        {"5", "9", 7 + 2 + 2},  {"6", "9", 7 + 2 + 2},  {"7", "9", 7 + 2 + 2}, {"4", "1", 7 + 2 + 2},
        {"4", "2", 7 + 3 + 2},  {"4", "3", 7 + 3 + 2},  {"4", "4", 7 + 2 + 2}, {"4", "5", 7 + 2 + 2},
        {"4", "6", 7 + 4 + 2},  {"4", "7", 7 + 11 + 2}, {"4", "8", 7 + 2 + 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "race " << c.race << " profession " << c.profession);
        CreationRun run;
        run.create("X", c.race, c.profession);
        EXPECT_EQ(drawsBetween(seededAt(kClock), run.rng), c.draws);
    }
}

TEST(CreationTitle, TitleLineIs31BytesNamingGameAndMaker) {
    EXPECT_EQ(game::kTitleLine.size(), 31u);
    EXPECT_NE(game::kTitleLine.find("VIMBA"), std::string_view::npos);
    EXPECT_NE(game::kTitleLine.find("ZANDOVIKS"), std::string_view::npos);
}

// The screens as they stand at each wait: banner and play prompt, name
// prompt, race menu, profession menu.
TEST_F(Creation, ScreensAtEachWait) {
    std::vector<con::Screen> seen;
    // Stores a copy of the screen at each poll. The hook refers to the local vector, so the
    // terminal must not poll after this test body ends.
    term.onPoll = [&](con::ScriptedTerminal&, long) { seen.push_back(con.screen()); };
    create("Lumi", "2", "5");
    ASSERT_GE(seen.size(), 4u);

    // The silent title tone of 24 ticks does not hold the program.
    ASSERT_FALSE(term.tones().empty());
    EXPECT_EQ(term.tones()[0].frequency, 0);
    EXPECT_NEAR(term.tones()[0].seconds, 24 / 18.2, 1e-9);

    const con::Screen& banner = seen.front();
    EXPECT_EQ(con::rowText(banner, 1).substr(0, 12), "*ZANDOVIKS* ");
    EXPECT_EQ(con::rowText(banner, 2).substr(0, 12), "production$ ");
    EXPECT_EQ(con::rowText(banner, 3), std::string(80, ' '));
    EXPECT_EQ(con::rowText(banner, 5).substr(0, 8), "1=Pelaa ");
    struct CellCase {
        int row, col, fg, bg;
        bool blink;
    };
    // Rows and columns count from 1. In the first row the stars at columns 1 and 11 blink while
    // the letters between them do not; in row 5 the digit, the equals sign and the word each have
    // their own colours.
    const CellCase cells[] = {
        {1, 1, 4, 0, true},  {1, 2, 4, 0, false},  {1, 10, 4, 0, false}, {1, 11, 4, 0, true},
        {2, 1, 4, 0, false}, {2, 11, 14, 0, false}, {5, 1, 4, 2, false},  {5, 2, 2, 0, false},
        {5, 3, 14, 0, false}, {5, 7, 14, 0, false},
    };
    for (const CellCase& c : cells) {
        SCOPED_TRACE(testing::Message() << "cell " << c.row << "," << c.col);
        EXPECT_EQ(banner.at(c.row, c.col).fg, c.fg);
        EXPECT_EQ(banner.at(c.row, c.col).bg, c.bg);
        EXPECT_EQ(banner.at(c.row, c.col).blink, c.blink);
    }

    // Finds the first polled screen whose top row begins with the text. On failure it records the
    // error and returns a blank screen, because ASSERT macros cannot be used in a lambda that
    // returns a value.
    const auto startingWith = [&](const char* text) {
        const auto found = std::find_if(seen.begin(), seen.end(),
                                        [&](const con::Screen& s) { return con::rowText(s, 1).starts_with(text); });
        EXPECT_NE(found, seen.end()) << text;
        return found == seen.end() ? con::Screen() : *found;
    };
    // The name prompt in white, the cursor right after the colon.
    const con::Screen namePrompt = startingWith("NIMI:");
    EXPECT_EQ(namePrompt.at(1, 1).fg, 15);
    EXPECT_EQ(namePrompt.cursorCol(), 6);

    const con::Screen raceMenu = startingWith("Rotu");
    const char* raceLines[] = {"Rotu",       "1=haltija", "2=ihminen", "3=hobitti",
                               "4=maahinen", "5=kaapio",  "6=hiisi",   "7=peikko"};
    for (int row = 1; row <= 8; ++row) {
        const std::string line = raceLines[row - 1];
        // Comparing the full 80 columns also catches text left over from an earlier screen.
        EXPECT_EQ(con::rowText(raceMenu, row), line + std::string(80 - line.size(), ' '));
        EXPECT_EQ(raceMenu.at(row, 1).fg, 4);
    }
    EXPECT_EQ(con::rowText(raceMenu, 9), std::string(80, ' '));

    const con::Screen professionMenu = startingWith("Ammattisi");
    // The last letter is written as a single byte, so the string's size equals its width on
    // screen. A two-byte encoding would make the padding one column short.
    const char* professionLines[] = {"Ammattisi", "1=taistelija", "2=maagi", "3=barbaari",
                                     "4=varas",   "5=pappi",      "6=druidi", "7=bardi",
                                     "8=ninja",   "9=maanviljelij\xE4"};
    for (int row = 1; row <= 10; ++row) {
        const std::string line = professionLines[row - 1];
        EXPECT_EQ(con::rowText(professionMenu, row), line + std::string(80 - line.size(), ' '));
        EXPECT_EQ(professionMenu.at(row, 1).fg, 7);
    }
}

TEST(CreationHuman, ColourRollOfSixStillDrawsTheR3AndGivesRed) {
    // A clock whose first draw gives c = 6, that is R(6) = 5.
    con::TimeOfDay clock{};
    bool found = false;
    // Tries the seconds after 8:00 until one seeds a first roll of 5. The loop stops before
    // changing the clock again, so it still holds the matching time.
    for (int second = 0; second < 60 && !found; ++second) {
        clock = {8, 0, second, 0};
        con::Rng probe = seededAt(clock);
        found = R(probe, 6) == 5;
    }
    ASSERT_TRUE(found);
    CreationRun human;
    human.term.setTimeOfDay(clock);
    human.create("H", "2", "9");

    // Seeded afresh, because the probe has already spent its first draw.
    con::Rng ref = seededAt(clock);
    R(ref, 6);
    R(ref, 3);  // drawn, then overridden by the red of c = 6
    // The rest of the human's eight draws. Their results are dropped; they only bring the
    // generator to the farmer's two rolls, the first of which gives a skill of 2 or 3.
    for (double n : {2, 2, 6, 6, 6, 6}) R(ref, n);
    const double skill = R(ref, 2) + 2;
    R(ref, 2);
    const double bonus = R(ref, skill) + 1;
    const double ammo = R(ref, 20) * bonus + 1;

    const Player& p = human.g.state.player;
    EXPECT_EQ(p.glyphColor, 4);
    EXPECT_EQ(p.missileSkill, skill);
    EXPECT_EQ(p.ammo, ammo);
    EXPECT_EQ(human.rng.x, ref.x);
}

}  // namespace
