// The turn start: its screen, cell by cell, its exact draws, and the rules it
// applies before the command (level-up test, regeneration, unconsciousness,
// death, victory, the door phrase and the campfire).
#include <gtest/gtest.h>

#include <string>

#include "game_fixture.hpp"

namespace {

using con::R;
using game::Phase;

// Fills a text out to the 80 columns of a screen row, so a comparison also shows that nothing
// stands to its right. A text longer than 80 would wrap the unsigned subtraction, and the string
// constructor would throw.
std::string padded(const std::string& text) { return text + std::string(80 - text.size(), ' '); }

// A bard in an ordinary room, one living monster and one dead one.
struct TurnSetup : GameFixture {
    // Turn 4 is no multiple of the iq period 10, so no level-up test is due, and the turn 5 it
    // becomes is a multiple of neither regeneration period (7 and 10). A plain turn start
    // therefore leaves health and iq as set here.
    TurnSetup() {
        game::Player& p = g.state.player;
        p.name = "Aino";
        p.race = game::Race::suurhaltija;
        p.profession = game::Profession::bardi;
        p.row = 3;
        p.col = 7;
        p.glyphColor = 15;
        p.maxHealth = 12;
        p.health = 9;
        p.strength = 11;
        p.dexterity = 13;
        p.maxIq = 14;
        p.iq = 8;
        p.iqRegenPeriod = 10;
        p.healthRegenPeriod = 7;
        p.turn = 4;
        p.level = 2;
        p.points = 5;
        p.levelFactor = 3;
        g.state.world = {2, 3, 7, 8};
        game::Room& room = g.state.room;
        room.pileSize = 2;
        room.pileRow = 3;
        room.pileCol = 4;
        room.fireRow = 6;
        room.fireCol = 15;
        // With health 0 in every slot, none of these shows at row 2, column 2; a test sees only
        // the monsters that are given health afterwards.
        for (auto& m : room.monsters) {
            m.health = 0;
            m.glyph = "x";
            m.row = 2;
            m.col = 2;
        }
        auto& first = room.monsters[0];
        // The last three values are colour, column and row, with the column before the row: 4, 5,
        // 2 puts a '0' of colour 4 at row 2, column 5.
        first = {1, 1, "pokemoni", "0", 4, 5, 2};
        room.monsters[1] = {0, 1, "lepakko", "B", 8, 4, 4};
        // The floor strings expected below follow from this generator state. Another value here,
        // or one more draw before the room is drawn, would shift them.
        rng.x = 0x3C5A00;
    }

    const con::Screen& screen() const { return con.screen(); }
    std::string row(int r) const { return con::rowText(screen(), r); }
    // The colours of a room row's floor squares (columns 2-20) as hex
    // digits, '-' where something else stands.
    std::string floorColours(int r) const {
        std::string out;
        for (int c = 2; c <= 20; ++c) {
            const con::Cell& cell = screen().at(r, c);
            // The mask keeps the index inside the 16 digits, so a colour of 16 or more would read
            // as its low four bits.
            out += cell.byte == '.' ? "0123456789abcdef"[static_cast<int>(cell.fg) & 15] : '-';
        }
        return out;
    }
};

// TurnSetup stays outside testing::Test, which is abstract, so that the table tests can build a
// fresh one as a local variable for each row. Those tests leave the fixture's own game alone until
// their loop is done.
struct Turn : testing::Test, TurnSetup {};

TEST_F(Turn, DrawsTheWholeScreenAndMakesOneR2PerSquarePlusTheFireColour) {
    g.state.message = " lyot";
    // A copy taken before the turn start. Making the expected draws on it and comparing the two
    // states afterwards proves the number of draws, even where a draw leaves nothing on the
    // screen.
    con::Rng ref = rng;
    ASSERT_EQ(game::turnStart(g), Phase::commandRead);

    EXPECT_EQ(g.state.player.turn, 5);
    ASSERT_FALSE(term.ports().empty());
    // Only the last port write is pinned, so writes before it are free to change.
    EXPECT_EQ(term.ports().back(), std::make_pair(0x3F2, 0x1C));

    // The room takes columns 1-21 and the panel starts at column 22. A number that is not negative
    // carries a leading space, hence two characters for a single digit.
    EXPECT_EQ(row(1), padded("##########+##########P= 5"));
    EXPECT_EQ(row(2), padded("#...0...............#St= 11"));
    EXPECT_EQ(row(3), padded("#..\xB1..\x02.............#Hlt= 12/ 9"));
    EXPECT_EQ(row(4), padded("#...................#Dex= 13"));
    EXPECT_EQ(row(5), padded("+...................+IQ= 14/ 8"));
    for (int r : {6, 7, 8}) EXPECT_EQ(row(r), padded("#...................#"));
    EXPECT_EQ(row(9), padded("##########+##########"));
    EXPECT_EQ(row(10), padded("Aino"));
    EXPECT_EQ(row(11), padded("Suurhaltija"));
    EXPECT_EQ(row(12), padded("Bardi"));
    // This is the turn after its increment, not the points, which are also 5 here; the negative
    // health test below tells them apart.
    EXPECT_EQ(row(13), padded(" 5"));
    EXPECT_EQ(row(14), padded(""));
    EXPECT_EQ(row(15), padded(" lyot"));
    // Showing the message on row 15 also clears it, so it would not appear again on the next turn.
    EXPECT_TRUE(g.state.message.empty());
    // The dead bat was parked off the room.
    EXPECT_EQ(g.state.room.monsters[1].col, 30);

    // The floor squares' colours, each 7 or 8 as its own draw fell, and one
    // draw per square of the room (133) plus the fire's.
    const char* floor[] = {"877-878878877777788", "88-78-8887888788778", "7777887878877788888", "8888778888777887877",
                           "7877777877888877878", "7888788777887878788", "7778787787788878878"};
    // The strings start at row 2 and column 2. The '-' in the first one, at index 3, is the
    // monster in column 5.
    for (int r = 2; r <= 8; ++r) EXPECT_EQ(floorColours(r), floor[r - 2]) << "row " << r;
    // 7 rows of 19 squares make 133 draws, and the fire's colour is the 134th. Squares covered by
    // the pile, the monster or the player draw as well.
    for (int i = 0; i < 134; ++i) R(ref, 2);
    EXPECT_EQ(rng.x, ref.x);

    struct CellCase {
        int row, col, fg, bg;
    };
    const CellCase cells[] = {
        {1, 1, 8, 0},  {9, 21, 8, 0}, {1, 11, 6, 0},  {9, 11, 6, 0},  {5, 1, 6, 0},   {5, 21, 6, 0},
        {1, 22, 7, 0}, {1, 25, 7, 0}, {2, 5, 4, 0},   {3, 4, 14, 0},  {3, 7, 15, 0},  {3, 29, 7, 0},
        {10, 1, 14, 0}, {11, 1, 12, 0}, {12, 1, 12, 0}, {13, 2, 7, 0}, {15, 2, 7, 0},
    };
    for (const CellCase& c : cells) {
        SCOPED_TRACE(testing::Message() << "cell " << c.row << "," << c.col);
        EXPECT_EQ(screen().at(c.row, c.col).fg, c.fg);
        EXPECT_EQ(screen().at(c.row, c.col).bg, c.bg);
        EXPECT_FALSE(screen().at(c.row, c.col).blink);
    }
}

TEST_F(Turn, GoalRoomDrawsAColourPerSquareAndShowsTheStar) {
    // The first pair equals the last pair, which makes this the goal room; the setup's 2, 3
    // against 7, 8 is an ordinary one.
    g.state.world = {7, 8, 7, 8};
    con::Rng ref = rng;
    game::turnStart(g);
    // A colour of 1-15 per square, after that square's usual draw.
    const char* floor[] = {"1e2-e622ed9bace8c3d", "82-aa-69dae8fb57dd4", "d3-e7b9773c6f2f623a", "59d54faa7ef4694fc3c",
                           "a78e298d85adc48f413", "8fbe56298dcd1e26efe", "9dde9d17988a5bf3a18"};
    for (int r = 2; r <= 8; ++r) EXPECT_EQ(floorColours(r), floor[r - 2]) << "row " << r;
    // Each square takes two draws here, 266 in all, and the fire's single draw comes after the
    // whole room.
    for (int i = 0; i < 133; ++i) {
        R(ref, 2);
        R(ref, 15);
    }
    R(ref, 2);
    EXPECT_EQ(rng.x, ref.x);
    const con::Cell star = screen().at(4, 4);
    EXPECT_EQ(star.byte, '*');
    EXPECT_EQ(star.fg, 4);
    EXPECT_EQ(star.bg, 2);
    EXPECT_TRUE(star.blink);
}

TEST_F(Turn, StartRoomDotsAreDarkGreyButStillDraw) {
    g.state.world = {1, 1, 7, 8};
    con::Rng ref = rng;
    game::turnStart(g);
    // The rolled colours are not used in this room, but the draws must stay: dropping them would
    // shift every later roll of the game.
    for (int i = 0; i < 134; ++i) R(ref, 2);
    EXPECT_EQ(rng.x, ref.x);
    for (int r = 2; r <= 8; ++r) {
        for (int c = 2; c <= 20; ++c) {
            if (screen().at(r, c).byte == '.') {
                ASSERT_EQ(screen().at(r, c).fg, 8);
            }
        }
    }
}

TEST_F(Turn, HighLevelDruidGetsAGreenRoom) {
    g.state.player.profession = game::Profession::druidi;
    // Level 11 is past the limit, and turn 4 keeps the level-up test from running. Walls and floor
    // turn green, while the door at 1,11 keeps its colour 6.
    g.state.player.level = 11;
    game::turnStart(g);
    EXPECT_EQ(screen().at(1, 1).fg, 2);
    EXPECT_EQ(screen().at(9, 21).fg, 2);
    EXPECT_EQ(screen().at(8, 20).fg, 2);
    EXPECT_EQ(screen().at(1, 11).fg, 6);
}

TEST_F(Turn, LevelUpIsTestedOnlyOnMultiplesOfTheIqPeriod) {
    struct Case {
        float turn, points, levelFactor, level;
        bool levelUp;
    };
    // The turn is tested before its increment: 20 and 30 count, 29 does not. The rows fit a strict
    // comparison of points with levelFactor times level: 4 beats 3 * 1, 3 does not, and 100 stays
    // under 40 * 3.
    const Case cases[] = {
        {0, 0, 3, 1, false},    {20, 4, 3, 1, true},    {21, 50, 3, 1, false}, {30, 3, 3, 1, false},
        {30, 101, 40, 1, true}, {30, 100, 40, 3, false}, {29, 500, 1, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "turn " << c.turn << " points " << c.points);
        TurnSetup t;
        game::Player& p = t.g.state.player;
        p.turn = c.turn;
        p.points = c.points;
        p.levelFactor = c.levelFactor;
        p.level = c.level;
        const std::uint32_t before = t.rng.x;
        const Phase next = game::turnStart(t.g);
        if (c.levelUp) {
            EXPECT_EQ(next, Phase::levelUp);
            EXPECT_EQ(p.turn, c.turn);
            // A level-up leaves before any draw, port write or turn increment, so the same turn
            // can be started again afterwards.
            EXPECT_EQ(t.rng.x, before);
            EXPECT_TRUE(t.term.ports().empty());
        } else {
            EXPECT_EQ(next, Phase::commandRead);
            EXPECT_EQ(p.turn, c.turn + 1);
        }
    }
}

TEST_F(Turn, RegenerationOnItsTurnsAndCapsEveryTurn) {
    struct Case {
        float turn, health, maxHealth, iq, maxIq;  // turn before this turn start
        float healthAfter, iqAfter;
    };
    // Health period 7, iq period 10.
    const Case cases[] = {
        {6, 5, 10, 5, 10, 6, 5},   {9, 5, 10, 5, 10, 5, 6},    {69, 5, 10, 5, 10, 6, 6},
        {6, 10, 10, 10, 10, 10, 10}, {4, 15, 10, 12, 10, 10, 10}, {4, 5, 10, 5, 10, 5, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "turn " << c.turn);
        TurnSetup t;
        game::Player& p = t.g.state.player;
        p.turn = c.turn;
        p.health = c.health;
        p.maxHealth = c.maxHealth;
        p.iq = c.iq;
        p.maxIq = c.maxIq;
        p.points = 0;
        EXPECT_EQ(game::turnStart(t.g), Phase::commandRead);
        EXPECT_EQ(p.health, c.healthAfter);
        EXPECT_EQ(p.iq, c.iqAfter);
        // The panel shows the values from before regeneration.
        const std::string shown = con::numberText(c.health) + " ";
        // Index 29 is column 30, just past "Hlt= 10/". The space added to the number stops a shown
        // 10 from passing as 1.
        EXPECT_EQ(t.row(3).substr(29, shown.size()), shown);
    }
}

TEST_F(Turn, CampfireShowsBurnsDownAndBurnsWhoeverStandsInIt) {
    game::Room& room = g.state.room;
    room.fireRow = 6;
    room.fireCol = 15;
    room.fireFuel = 3;
    g.state.player.row = 6;
    g.state.player.col = 15;
    room.monsters[2] = {10, 1, "hiiri", "r", 7, 15, 6};
    con::Rng ref = rng;
    g.state.message = "vanha";
    game::turnStart(g);
    EXPECT_EQ(room.fireFuel, 2);
    EXPECT_EQ(g.state.player.health, 7);
    EXPECT_EQ(room.monsters[2].health, 8);
    EXPECT_EQ(g.state.message, " Astuit nuotioon ");
    // The old message is shown first and the burn's text is stored after that, so it waits for the
    // next turn's message line.
    EXPECT_EQ(row(15), padded("vanha"));
    // Still 134 draws: the two points lost by the player and by the monster are not rolled.
    for (int i = 0; i < 134; ++i) R(ref, 2);
    EXPECT_EQ(rng.x, ref.x);
}

TEST_F(Turn, LastTurnOfFuelIsDrawnInTheRolledColourAndBurnsNobody) {
    game::Room& room = g.state.room;
    room.fireRow = 6;
    room.fireCol = 15;
    room.fireFuel = 1;
    // Column 16 is beside the fire, so the monster does not cover the fire's glyph.
    room.monsters[2] = {10, 1, "hiiri", "r", 7, 16, 6};
    con::Rng ref = rng;
    game::turnStart(g);
    for (int i = 0; i < 133; ++i) R(ref, 2);
    // This draw does two jobs: it gives the expected colour and brings ref level with the game's
    // generator for the check that follows.
    const double fireColor = R(ref, 2) * 10 + 4;
    EXPECT_EQ(rng.x, ref.x);
    EXPECT_EQ(screen().at(6, 15).byte, 0x0F);
    EXPECT_EQ(screen().at(6, 15).fg, fireColor);
    EXPECT_EQ(room.fireFuel, 0);
    EXPECT_EQ(g.state.message, "");
}

TEST_F(Turn, CampfireIsPulledBackIntoTheRoom) {
    struct Case {
        float row, col, rowAfter, colAfter;
    };
    // The fire is held to the floor, rows 2-8 and columns 2-20: 12, 0 becomes 8, 2, and a fire
    // already inside stays put.
    const Case cases[] = {{12, 0, 8, 2}, {0, 25, 2, 20}, {5, 9, 5, 9}};
    for (const Case& c : cases) {
        TurnSetup t;
        t.g.state.room.fireRow = c.row;
        t.g.state.room.fireCol = c.col;
        game::turnStart(t.g);
        EXPECT_EQ(t.g.state.room.fireRow, c.rowAfter);
        EXPECT_EQ(t.g.state.room.fireCol, c.colAfter);
    }
}

TEST_F(Turn, UnconsciousPlayerSkipsTheMessageLineAndTheCommand) {
    struct Case {
        float health, iq;
    };
    // Either value at 0 is enough. A negative iq still means unconscious, whereas negative health
    // means death.
    for (const Case& c : {Case{0, 8}, Case{9, 0}, Case{5, -2}}) {
        TurnSetup t;
        t.g.state.player.health = c.health;
        t.g.state.player.iq = c.iq;
        t.g.state.message = " lyot";
        t.g.state.room.fireFuel = 3;
        t.g.state.room.fireRow = 3;
        t.g.state.room.fireCol = 7;
        EXPECT_EQ(game::turnStart(t.g), Phase::monsterPhase);
        // The pending " lyot" is replaced without ever being shown.
        EXPECT_EQ(t.g.state.message, " olet tajuton ");
        EXPECT_EQ(t.row(15), padded(""));
        // No burn while unconscious.
        EXPECT_EQ(t.g.state.player.health, c.health);
    }
}

// Unconscious with a maximum health of 0, the player could never wake up.
TEST_F(Turn, UnconsciousWithNoMaximumHealthLeftIsDeath) {
    struct Case {
        float maxHealth;
        Phase next;
    };
    for (const Case& c : {Case{0, Phase::death}, Case{1, Phase::monsterPhase}}) {
        TurnSetup t;
        t.g.state.player.health = 0;
        t.g.state.player.maxHealth = c.maxHealth;
        t.g.state.player.turn = 5;  // no regeneration this turn
        EXPECT_EQ(game::turnStart(t.g), c.next) << "maxHealth " << c.maxHealth;
        EXPECT_EQ(t.g.state.player.health, 0);
    }
}

TEST_F(Turn, NegativeHealthGoesToDeathAfterThePanelBeforeRegeneration) {
    g.state.player.health = -1;
    g.state.player.turn = 6;  // a health regeneration turn
    g.state.message = " lyot";
    EXPECT_EQ(game::turnStart(g), Phase::death);
    // Turn 7 would have added a point and brought health to 0, so death must be decided before
    // regeneration.
    EXPECT_EQ(g.state.player.health, -1);
    EXPECT_EQ(row(3), padded("#..\xB1..\x02.............#Hlt= 12/-1"));
    EXPECT_EQ(row(13), padded(" 7"));
    EXPECT_EQ(row(15), padded(""));
}

TEST_F(Turn, StandingOnTheStarWinsBeforeTheFireColourDraw) {
    g.state.world = {7, 8, 7, 8};
    g.state.player.row = 4;
    g.state.player.col = 4;
    con::Rng ref = rng;
    EXPECT_EQ(game::turnStart(g), Phase::victory);
    // The generator's state moves on the same way whatever the range, so 266 draws of 2 stand in
    // for the pairs of 2 and 15. A fire draw would make it 267.
    for (int i = 0; i < 133 * 2; ++i) R(ref, 2);
    EXPECT_EQ(rng.x, ref.x);
    EXPECT_EQ(screen().at(4, 4).byte, '*');
}

TEST_F(Turn, DoorSquaresAddThePhraseShownAtOnce) {
    struct Door {
        float row, col;
    };
    // The four doors stand in the walls themselves, in the middle of each side.
    for (const Door& d : {Door{5, 1}, Door{5, 21}, Door{9, 11}, Door{1, 11}}) {
        TurnSetup t;
        t.g.state.player.row = d.row;
        t.g.state.player.col = d.col;
        t.g.state.message = "Astut uuteen huoneeseen";
        EXPECT_EQ(game::turnStart(t.g), Phase::commandRead);
        EXPECT_EQ(t.row(15), padded("Astut uuteen huoneeseen olet oven kohdalla"));
        EXPECT_EQ(t.screen().at(static_cast<int>(d.row), static_cast<int>(d.col)).byte, 2);
    }
    // One step inside the left door there is no phrase.
    g.state.player.row = 5;
    g.state.player.col = 2;
    game::turnStart(g);
    EXPECT_EQ(row(15), padded(""));
}

TEST_F(Turn, HighLevelThiefShowsTheOutlinedFaceAndMageTheCyanBackground) {
    struct Case {
        game::Profession profession;
        float level;
        int byte, bg;
    };
    const Case cases[] = {
        {game::Profession::varas, 10, 2, 0}, {game::Profession::varas, 11, 1, 0}, {game::Profession::maagi, 10, 2, 1}, {game::Profession::maagi, 11, 2, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.profession << " " << c.level);
        TurnSetup t;
        t.g.state.player.profession = c.profession;
        t.g.state.player.level = c.level;
        // The mage starts from background 1, so the 3 expected at level 11 must come from the turn
        // start, while level 10 shows the stored value.
        t.g.state.player.glyphBackground = c.profession == game::Profession::maagi ? 1 : 0;
        game::turnStart(t.g);
        const con::Cell face = t.screen().at(3, 7);
        EXPECT_EQ(face.byte, c.byte);
        EXPECT_EQ(face.fg, 15);
        EXPECT_EQ(face.bg, c.bg);
    }
}

TEST_F(Turn, PilesShowByTheirSizeAndOversizedPilesAreCutToFour) {
    struct Case {
        float size;
        int byte;
        float stored;
    };
    // Size 6 is drawn as a full block and also written back as 4, so the cut lasts beyond the
    // drawing.
    const Case cases[] = {{0, '.', 0}, {1, 0xB0, 1}, {2, 0xB1, 2}, {3, 0xB2, 3}, {4, 0xDB, 4}, {6, 0xDB, 4}};
    for (const Case& c : cases) {
        TurnSetup t;
        t.g.state.room.pileSize = c.size;
        game::turnStart(t.g);
        EXPECT_EQ(t.screen().at(3, 4).byte, c.byte);
        EXPECT_EQ(t.g.state.room.pileSize, c.stored);
    }
}

TEST_F(Turn, LaterSlotsAndThePlayerCoverEarlierGlyphs) {
    game::Room& room = g.state.room;
    // Slots 3 and 6 share row 6, column 10, and the later one shows. Slot 7 stands on the player's
    // square and is hidden by the face.
    room.monsters[3] = {2, 1, "teletappi", "t", 2, 10, 6};
    room.monsters[6] = {2, 1, "rotta", "r", 8, 10, 6};
    room.monsters[7] = {2, 1, "lepakko", "B", 8, 7, 3};
    game::turnStart(g);
    EXPECT_EQ(screen().at(6, 10).byte, 'r');
    EXPECT_EQ(screen().at(6, 10).fg, 8);
    EXPECT_EQ(screen().at(3, 7).byte, 2);
}

}  // namespace
