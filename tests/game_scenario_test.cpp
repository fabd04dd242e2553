// A whole game from a fixed clock time: creation, the first room, fights
// until a level-up, door crossings through the world to the goal room, and
// the victory screen. The keys after creation come from a simple walker that
// looks only at the state before each command, so the run is one fixed key
// sequence for a given seed. The screens are checked at the points that matter.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <string>

#include "game_fixture.hpp"

namespace {

using game::GameState;
using game::Phase;
using game::Player;

constexpr con::TimeOfDay kClock{10, 20, 30, 40};

struct Square {
    float row, col;
};

bool inGoalRoom(const GameState& s) {
    return s.world.roomRow == s.world.goalRow && s.world.roomCol == s.world.goalCol;
}

// The shortest way round the wrapping world from `from` to `to`: -1, 0 or 1.
int worldStep(float from, float to) {
    const int d = static_cast<int>(to - from);
    if (d == 0) return 0;
    const int forward = (d + 10) % 10;
    return forward <= 5 ? 1 : -1;
}

std::string towards(const Player& p, Square target, bool columnFirst) {
    const bool rowDone = p.row == target.row;
    const bool colDone = p.col == target.col;
    if (columnFirst ? !colDone : rowDone) return p.col < target.col ? "6" : "4";
    if (!rowDone) return p.row < target.row ? "2" : "8";
    return p.col < target.col ? "6" : "4";
}

struct Door {
    Square square;  // the door itself
    Square inside;  // the floor square next to it
    const char* key;  // the step from `inside` onto the door and on through it
    bool columnFirst;  // how to line up with `inside`
};

// The door toward the goal room, the shorter way round the world.
Door doorTowardsGoal(const GameState& s) {
    const int dc = worldStep(s.world.roomCol, s.world.goalCol);
    const int dr = worldStep(s.world.roomRow, s.world.goalRow);
    if (dc > 0) return {{5, 21}, {5, 20}, "6", false};
    if (dc < 0) return {{5, 1}, {5, 2}, "4", false};
    if (dr > 0) return {{9, 11}, {8, 11}, "2", true};
    return {{1, 11}, {2, 11}, "8", true};
}

const game::MonsterSlot* nearestLiving(const GameState& s) {
    const game::MonsterSlot* nearest = nullptr;
    float best = 1e9f;
    for (const game::MonsterSlot& m : s.room.monsters) {
        const float d = std::abs(m.row - s.player.row) + std::abs(m.col - s.player.col);
        if (m.health >= 1 && d < best) {
            best = d;
            nearest = &m;
        }
    }
    return nearest;
}

// Chases monsters until the first level-up, then walks room by room to the
// goal and onto its star.
std::string walkerKey(const GameState& s) {
    const Player& p = s.player;
    const game::MonsterSlot* prey = p.level < 2 ? nearestLiving(s) : nullptr;
    const bool travelling = !inGoalRoom(s) && prey == nullptr;
    const Door door = doorTowardsGoal(s);
    if (travelling && p.row == door.square.row && p.col == door.square.col) return door.key;
    // Off any other door square first, so the walk never runs along the frame.
    if (p.col == 1) return "6";
    if (p.col == 21) return "4";
    if (p.row == 1) return "2";
    if (p.row == 9) return "8";
    if (inGoalRoom(s)) return towards(p, {4, 4}, false);
    if (prey != nullptr) return towards(p, {prey->row, prey->col}, false);
    if (p.row == door.inside.row && p.col == door.inside.col) return door.key;
    return towards(p, door.inside, door.columnFirst);
}

std::string padded(const std::string& text) { return text + std::string(80 - text.size(), ' '); }

// Rows 1 to 9 as the state says they must look after a turn start: the frame,
// the living monsters in slot order, the pile, the star and the player. The
// fire's square is left out (its fuel has already burnt down by one).
void expectRoomOnScreen(const con::Screen& screen, const GameState& s) {
    std::array<std::string, 9> rows = {
        "##########+##########", "#...................#", "#...................#",
        "#...................#", "+...................+", "#...................#",
        "#...................#", "#...................#", "##########+##########",
    };
    const auto put = [&](float row, float col, char byte) {
        if (row >= 1 && row <= 9 && col >= 1 && col <= 21)
            rows[static_cast<int>(row) - 1][static_cast<int>(col) - 1] = byte;
    };
    if (inGoalRoom(s)) put(4, 4, '*');
    for (const game::MonsterSlot& m : s.room.monsters) {
        if (m.health > 0) put(m.row, m.col, m.glyph[0]);
    }
    const char piles[] = {'.', '\xB0', '\xB1', '\xB2', '\xDB'};
    if (s.room.pileSize >= 1) put(s.room.pileRow, s.room.pileCol, piles[static_cast<int>(s.room.pileSize)]);
    put(s.player.row, s.player.col, '\x02');
    for (int row = 1; row <= 9; ++row) {
        for (int col = 1; col <= 21; ++col) {
            if (row == s.room.fireRow && col == s.room.fireCol) continue;
            ASSERT_EQ(static_cast<char>(screen.at(row, col).byte), rows[row - 1][col - 1])
                << "at " << row << "," << col << "\n"
                << con::snapshot(screen);
        }
    }
    EXPECT_EQ(con::rowText(screen, 10), padded(s.player.name));
    EXPECT_EQ(con::rowText(screen, 11), padded(std::string(game::raceText(s.player.race))));
    EXPECT_EQ(con::rowText(screen, 12), padded(std::string(game::professionText(s.player.profession))));
    EXPECT_EQ(con::rowText(screen, 13), padded(con::numberText(s.player.turn) + " ").substr(0, 80));
}

struct Scenario : testing::Test, GameFixture {
    Phase phase = Phase::characterCreation;

    Scenario() { term.setTimeOfDay(kClock); }

    // One phase; before a key is read the walker supplies it.
    void next() {
        if (term.scriptDone()) {
            if (phase == Phase::commandRead) term.script(walkerKey(g.state));
            if (phase == Phase::levelUp) term.script("d");
            if (phase == Phase::victory) term.script(" ");
        }
        phase = game::step(g, phase);
    }

    // Runs until the phase about to run is `target`, within a bound.
    bool runUntil(Phase target, int bound = 20000) {
        for (int i = 0; i < bound; ++i) {
            if (phase == target) return true;
            next();
        }
        return false;
    }
};

TEST_F(Scenario, FromCreationThroughALevelUpAndTheWorldToVictory) {
    // A human fighter named Aino.
    term.script("1");
    term.scriptText("Aino\r");
    term.script("2");
    term.script("1");
    ASSERT_TRUE(runUntil(Phase::commandRead));
    const Player& p = g.state.player;
    ASSERT_EQ(p.race, game::Race::ihminen);
    ASSERT_EQ(p.profession, game::Profession::taistelija);
    EXPECT_FALSE(g.state.world.goalRow == 1 && g.state.world.goalCol == 1);

    // The first room: the player on the west door of the start room, whose
    // floor is all dark grey; the door phrase shows at once.
    {
        const con::Screen& screen = con.screen();
        EXPECT_EQ(p.turn, 1);
        expectRoomOnScreen(screen, g.state);
        EXPECT_EQ(screen.at(5, 1).byte, 2);
        EXPECT_EQ(screen.at(5, 1).fg, p.glyphColor);
        EXPECT_EQ(con::rowText(screen, 15), padded(" olet oven kohdalla"));
        for (const auto& m : g.state.room.monsters) {
            EXPECT_EQ(m.kind, 1);
            EXPECT_EQ(m.health, 1);
        }
        for (int col = 2; col <= 20; ++col) {
            if (screen.at(8, col).byte == '.') {
                EXPECT_EQ(screen.at(8, col).fg, 8);
            }
        }
        EXPECT_EQ(con::rowText(screen, 1).substr(21, 5), "P= 0 ");
    }

    // Fights until the first level-up: the test on a multiple of the iq period
    // sees points above levelFactor x level.
    ASSERT_TRUE(runUntil(Phase::levelUp));
    const float turnAtLevelUp = p.turn;
    EXPECT_EQ(std::fmod(turnAtLevelUp, p.iqRegenPeriod), 0);
    EXPECT_GT(p.points, p.levelFactor * p.level);
    const float dexterity = p.dexterity;
    next();
    {
        const con::Screen& screen = con.screen();
        const char* lines[] = {"nostat:", "[I]q", "[D]ex", "[H]lt", "[S]tr"};
        for (int row = 1; row <= 5; ++row) EXPECT_EQ(con::rowText(screen, row), padded(lines[row - 1]));
        EXPECT_EQ(con::rowText(screen, 6), padded(""));
    }
    EXPECT_EQ(p.level, 2);
    EXPECT_EQ(p.points, 0);
    EXPECT_EQ(p.dexterity, dexterity + 1);
    EXPECT_EQ(g.state.key, "d");
    ASSERT_EQ(phase, Phase::turnStart);
    next();
    EXPECT_EQ(p.turn, turnAtLevelUp + 1);

    // The first door crossing: straight from the move to the new room, with
    // no monster phase between (the drive motor is never switched off).
    ASSERT_TRUE(runUntil(Phase::roomChange));
    const float fromRow = g.state.world.roomRow;
    const float fromCol = g.state.world.roomCol;
    const Square outside{p.row, p.col};
    const std::size_t portsBefore = term.ports().size();
    next();
    ASSERT_EQ(phase, Phase::roomEntry);
    next();
    ASSERT_EQ(phase, Phase::turnStart);
    next();
    {
        const con::Screen& screen = con.screen();
        ASSERT_EQ(term.ports().size(), portsBefore + 1);
        EXPECT_EQ(term.ports().back(), std::make_pair(0x3F2, 0x1C));
        EXPECT_EQ(con::rowText(screen, 15), padded("Astut uuteen huoneeseen olet oven kohdalla"));
        expectRoomOnScreen(screen, g.state);
        // The opposite door of the new room, one world cell on.
        const float dRow = g.state.world.roomRow - fromRow;
        const float dCol = g.state.world.roomCol - fromCol;
        if (outside.col > 21) {
            EXPECT_EQ(p.col, 1);
            EXPECT_TRUE(dCol == 1 || dCol == -9);
        } else if (outside.col < 1) {
            EXPECT_EQ(p.col, 21);
            EXPECT_TRUE(dCol == -1 || dCol == 9);
        } else if (outside.row < 1) {
            EXPECT_EQ(p.row, 9);
            EXPECT_TRUE(dRow == -1 || dRow == 9);
        } else {
            EXPECT_EQ(p.row, 1);
            EXPECT_TRUE(dRow == 1 || dRow == -9);
        }
    }

    // On to the goal room: its floor dots take colours 1 to 15 and the
    // blinking star stands at (4, 4).
    while (!inGoalRoom(g.state)) {
        ASSERT_TRUE(runUntil(Phase::roomChange));
        next();
    }
    ASSERT_TRUE(runUntil(Phase::commandRead));
    {
        const con::Screen& screen = con.screen();
        expectRoomOnScreen(screen, g.state);
        EXPECT_EQ(screen.at(4, 4).byte, '*');
        EXPECT_TRUE(screen.at(4, 4).blink);
        EXPECT_EQ(screen.at(4, 4).bg, 2);
        bool colourful = false;
        for (int col = 2; col <= 20; ++col) colourful |= screen.at(8, col).fg != 7 && screen.at(8, col).fg != 8;
        EXPECT_TRUE(colourful);
    }

    ASSERT_TRUE(runUntil(Phase::victory));
    EXPECT_EQ(p.row, 4);
    EXPECT_EQ(p.col, 4);
    next();
    ASSERT_EQ(phase, Phase::quit);
    EXPECT_THROW(next(), con::ProgramEnded);
    const con::Screen& screen = con.screen();
    EXPECT_EQ(screen.mode(), con::Mode::graphics);
    EXPECT_EQ(con::rowText(screen, 1), "Vapauduit linnoituksesta ja saavutit kor");
    EXPECT_EQ(con::rowText(screen, 2), "keimman onnen." + std::string(26, ' '));
    EXPECT_EQ(con::rowText(screen, 3), "Geinasit mainetta ja kunniaa(ja himoloot");
    EXPECT_EQ(con::rowText(screen, 4), "an)\x01" + std::string(36, ' '));
    EXPECT_EQ(screen.graphicsBackground(), 4);
    EXPECT_EQ(screen.cursorRow(), 25);
    EXPECT_EQ(screen.cursorCol(), 1);
}

}  // namespace
