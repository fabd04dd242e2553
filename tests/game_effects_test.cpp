// The lightning bolt's flight and the earthquake: bounces, glyphs, tones, hits
// and the draws they make.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "console/testing.hpp"
#include "game_fixture.hpp"

namespace {

using game::Phase;

// A plain struct rather than a test fixture, so table-driven tests can build a new scene for each
// case. The player starts with health 30 and IQ 25, the figures the expected losses are counted
// from.
struct EffectScene : GameFixture {
    EffectScene() {
        parkAllMonsters();
        auto& p = g.state.player;
        p.health = 30;
        p.maxHealth = 30;
        p.iq = 25;
        p.level = 3;
    }

    // Only loads the bolt's position, step and range; nothing moves until boltFlight runs.
    void fire(float row, float col, float rowStep, float colStep, float range) {
        g.state.bolt = {row, col, rowStep, colStep, range};
    }

    std::vector<int> toneFrequencies() const {
        std::vector<int> f;
        for (const auto& t : term.tones()) f.push_back(t.frequency);
        return f;
    }

    char glyphAt(int row, int col) const { return static_cast<char>(con.screen().at(row, col).byte); }
};

struct EffectTest : ::testing::Test, EffectScene {};

TEST_F(EffectTest, ABoltIntoTheWallNextToThePlayerComesBackOntoThePlayer) {
    auto& p = g.state.player;
    p.row = 2;
    p.col = 5;
    fire(2, 5, -1, 0, 3);
    // Looks at the coming draws without moving the generator, so it must be called before the
    // flight. The final state check then counts only the game's own draws.
    const auto r = nextDraws(rng, 1);

    EXPECT_EQ(game::boltFlight(g), Phase::turnStart);
    EXPECT_EQ(glyphAt(1, 5), '#');  // the wall square, two range spent there
    EXPECT_EQ(glyphAt(2, 5), 'I');
    const auto& cell = con.screen().at(1, 5);
    EXPECT_EQ(cell.fg, 14);
    EXPECT_EQ(cell.bg, 0);
    EXPECT_EQ(toneFrequencies(), (std::vector<int>{66, 66}));
    EXPECT_DOUBLE_EQ(term.tones().front().seconds, con::kTickSeconds);
    // The bolt starts on the player's square but hurts only on its return, hence one draw and a
    // loss of 0 to 14.
    EXPECT_EQ(p.health, 30 - R(r[0], 15));
    EXPECT_EQ(g.state.bolt.row, 2);
    EXPECT_EQ(g.state.bolt.rowStep, 1);
    EXPECT_EQ(g.state.bolt.range, 0);
    EXPECT_EQ(g.state.message, "salama sinkoilee");
    EXPECT_EQ(rng.x, advanced(con::Rng{}, 1).x);
}

TEST_F(EffectTest, ADiagonalBoltIntoACornerTurnsBothWays) {
    auto& p = g.state.player;
    p.row = 8;
    p.col = 3;
    // Range 3 pays for exactly one bounce: 2 for the wall square and 1 for the step back to the
    // start.
    fire(2, 20, -1, 1, 3);

    EXPECT_EQ(game::boltFlight(g), Phase::turnStart);
    EXPECT_EQ(glyphAt(1, 21), '#');
    EXPECT_EQ(glyphAt(2, 20), '/');
    // Distances 6 + 17 and then 7 + 18, halved, cut down and taken from 66.
    EXPECT_EQ(toneFrequencies(), (std::vector<int>{55, 54}));
    const auto& b = g.state.bolt;
    EXPECT_EQ(b.row, 2);
    EXPECT_EQ(b.col, 20);
    EXPECT_EQ(b.rowStep, 1);
    EXPECT_EQ(b.colStep, -1);
    EXPECT_EQ(b.range, 0);
    EXPECT_EQ(p.health, 30);
    // Nobody stands in the path, so the flight draws nothing.
    EXPECT_EQ(rng.x, con::Rng{}.x);
}

TEST_F(EffectTest, ABoltOffASideWallTurnsOnlyItsColumn) {
    struct Case {
        float row, col, rowStep, colStep;
        int wallRow, wallCol;
        float endRow, endCol, endColStep;
    };
    // The first bolt goes from (5,20) to the wall at (4,21) and on to (3,20): the row keeps
    // falling while the column step turns from 1 to -1. The second does the same off column 1.
    const Case cases[] = {
        {5, 20, -1, 1, 4, 21, 3, 20, -1},  // east wall
        {6, 2, 1, -1, 7, 1, 8, 2, 1},      // west wall
    };
    for (const Case& c : cases) {
        EffectScene f;
        f.g.state.player.row = 2;
        f.g.state.player.col = 10;
        f.fire(c.row, c.col, c.rowStep, c.colStep, 3);
        EXPECT_EQ(game::boltFlight(f.g), Phase::turnStart);
        EXPECT_EQ(f.glyphAt(c.wallRow, c.wallCol), '#');
        EXPECT_EQ(f.glyphAt(static_cast<int>(c.endRow), static_cast<int>(c.endCol)), '\\');
        const auto& b = f.g.state.bolt;
        EXPECT_EQ(b.row, c.endRow) << c.col;
        EXPECT_EQ(b.col, c.endCol) << c.col;
        EXPECT_EQ(b.rowStep, c.rowStep) << c.col;
        EXPECT_EQ(b.colStep, c.endColStep) << c.col;
        EXPECT_EQ(b.range, 0);
        EXPECT_EQ(f.term.tones().size(), 2u);
    }
}

TEST_F(EffectTest, AStandingBoltBurnsItsOwnSquareEveryStep) {
    auto& p = g.state.player;
    p.row = 6;
    p.col = 10;
    auto& sampo = g.state.room.monsters[3];
    sampo.health = 20;
    sampo.row = 4;
    sampo.col = 6;
    // A dead monster on the same square. It is still hit and still uses a draw, which the expected
    // rolls depend on.
    auto& dead = g.state.room.monsters[6];
    dead.health = -2;
    dead.row = 4;
    dead.col = 6;
    g.state.message = " Sampomonsteri ampuu salamalla ";
    fire(4, 6, 0, 0, 3);
    const auto r = nextDraws(rng, 6);

    EXPECT_EQ(game::boltFlight(g), Phase::turnStart);
    EXPECT_EQ(glyphAt(4, 6), 'I');
    // The player is 2 rows and 4 columns away; 6 halves to 3, and 66 - 3 = 63 at each of the three
    // steps.
    EXPECT_EQ(toneFrequencies(), (std::vector<int>{63, 63, 63}));
    // Within each step the lower slot rolls first, so this monster takes the even draws and the
    // dead one the odd draws.
    EXPECT_EQ(sampo.health, 20 - R(r[0], 15) - R(r[2], 15) - R(r[4], 15));
    EXPECT_EQ(dead.health, -2 - R(r[1], 15) - R(r[3], 15) - R(r[5], 15));
    EXPECT_EQ(p.health, 30);
    EXPECT_EQ(g.state.message, "salama sinkoilee");
    EXPECT_EQ(rng.x, advanced(con::Rng{}, 6).x);
}

TEST_F(EffectTest, TheGlyphFollowsTheSteps) {
    struct Case {
        float rowStep, colStep;
        char glyph;
    };
    const Case cases[] = {
        {0, 1, '-'},  {0, -1, '-'}, {1, 0, 'I'},   {-1, 0, 'I'},  {0, 0, 'I'},
        {1, 1, '\\'}, {-1, -1, '\\'}, {1, -1, '/'}, {-1, 1, '/'},
    };
    for (const Case& c : cases) {
        EffectScene f;
        f.g.state.player.row = 8;
        f.g.state.player.col = 20;
        // Range 1 allows a single step, so the glyph appears one step away from (5,10), or on that
        // square for the zero step. The player stands clear of them all.
        f.fire(5, 10, c.rowStep, c.colStep, 1);
        EXPECT_EQ(game::boltFlight(f.g), Phase::turnStart);
        EXPECT_EQ(f.glyphAt(static_cast<int>(5 + c.rowStep), static_cast<int>(10 + c.colStep)), c.glyph)
            << c.rowStep << "," << c.colStep;
        EXPECT_EQ(f.term.tones().size(), 1u);
    }
}

TEST_F(EffectTest, ABoltWithoutRangeDoesNothing) {
    g.state.message = "ennen";
    fire(5, 10, 1, 1, 0);
    EXPECT_EQ(game::boltFlight(g), Phase::turnStart);
    EXPECT_TRUE(term.tones().empty());
    EXPECT_EQ(g.state.message, "ennen");
    // The square a first step would have reached stays blank.
    EXPECT_EQ(glyphAt(6, 11), ' ');
}

TEST_F(EffectTest, TheEarthquakeHitsEverySlotAndThenThePlayer) {
    g.state.message = "ennen";
    // Health runs from -20 upwards in tens, so dead, zero and living slots are all covered.
    for (int i = 0; i < game::kSlots; ++i) g.state.room.monsters[i].health = static_cast<float>(i * 10 - 20);
    const auto r = nextDraws(rng, 10);

    EXPECT_EQ(game::earthquake(g), Phase::turnStart);
    for (int i = 0; i < game::kSlots; ++i) {
        // The loss is 1 to 30, so even a roll of 0 costs a point; a roll of 12 takes 13. Slots
        // draw in index order.
        EXPECT_EQ(g.state.room.monsters[i].health, i * 10 - 20 - R(r[i], 30) - 1) << "slot " << i + 1;
    }
    // The player rolls last, from the tenth draw, by the same formula.
    EXPECT_EQ(g.state.player.health, 30 - R(r[9], 30) - 1);
    EXPECT_EQ(g.state.player.iq, 5);
    EXPECT_EQ(g.state.message, "Maanjaristys!!!");
    ASSERT_EQ(term.tones().size(), 1u);
    EXPECT_EQ(term.tones()[0].frequency, 37);
    EXPECT_NEAR(term.tones()[0].seconds, 3 * con::kTickSeconds, 1e-9);
    EXPECT_EQ(rng.x, advanced(con::Rng{}, 10).x);
}

}  // namespace
