// The start of every turn: bounds, the level-up test, the full redraw of the
// room and the status, regeneration, the message line and the campfire burn.
#include <cmath>
#include <string>

#include "console/drive_controller.hpp"
#include "game.hpp"

namespace game {

namespace {

// fmod leaves 0 on a multiple: turn 12 with period 4 passes, turn 13 leaves 1. Turn 0 passes for
// every non-zero period; a period of 0 gives NaN, which never passes.
bool isMultiple(double turn, double period) { return std::fmod(turn, period) == 0; }

bool inGoalRoom(const World& w) { return w.roomRow == w.goalRow && w.roomCol == w.goalCol; }

bool inStartRoom(const World& w) { return w.roomRow == kStartRoom.row && w.roomCol == kStartRoom.col; }

bool onDoorSquare(const Player& p) {
    for (const Square& door : kDoorSquares) {
        if (p.row == door.row && p.col == door.col) return true;
    }
    return false;
}

// Level 11 is the first that counts, as levels are whole numbers.
bool isHighLevel(const Player& p, Profession profession) {
    return p.level > 10 && p.profession == profession;
}

// Asked before the turn counter moves, and true only on turns the IQ period divides. The points
// must exceed factor times level: with factor 5 at level 3, 15 points are too few and 16 are
// enough. Above 100 points the level no longer matters.
bool wantsLevelUp(const Player& p) {
    if (!isMultiple(p.turn, p.iqRegenPeriod)) return false;
    return p.levelFactor * p.level < p.points || p.points > 100;
}

// Only the first row is placed; each printText moves on to the next line, so the nine rows stack
// by themselves.
void drawFrame(Game& g) {
    con::Console& c = g.con;
    c.setColor(8, 0);
    c.locate(1, 1);
    c.printText(" ");
    if (isHighLevel(g.state.player, Profession::druidi)) c.setColor(2);
    c.locate(1, 1);
    c.printText("##########+##########");
    for (int i = 0; i < 3; ++i) c.printText("#...................#");
    c.printText("+...................+");
    for (int i = 0; i < 3; ++i) c.printText("#...................#");
    c.printText("##########+##########");
}

// Runs after drawFrame, which would otherwise cover the coloured doors with its own rows.
void drawDoors(con::Console& c) {
    c.setColor(6);
    for (const Square& door : kDoorSquares) {
        c.locate(door.row, door.col);
        c.printText("+");
    }
}

// One R(2) per floor square, and in the goal room one R(15) after it.
void drawFloor(Game& g) {
    const bool druid = isHighLevel(g.state.player, Profession::druidi);
    const bool goal = inGoalRoom(g.state.world);
    const bool start = inStartRoom(g.state.world);
    for (int row = kRoomInterior.top; row <= kRoomInterior.bottom; ++row) {
        for (int col = kRoomInterior.left; col <= kRoomInterior.right; ++col) {
            g.con.locate(row, col);
            // Later tests override earlier ones, so the start room's colour beats the goal's, and
            // the goal's beats the druid's. This roll is made even when its colour is replaced, so
            // a druid's redraw uses as many rolls as anyone else's.
            double floorColor = g.R(2) + 7;
            if (druid) floorColor = 2;
            if (goal) floorColor = g.R(15) + 1;
            if (start) floorColor = 8;
            g.con.setColor(floorColor);
            g.con.printText(".");
        }
    }
}

void drawFire(Game& g) {
    Room& room = g.state.room;
    const double fireColor = g.R(2) * 10 + 4;
    g.con.setColor(fireColor, 0);
    g.con.locate(room.fireRow, room.fireCol);
    if (room.fireFuel > 0) {
        g.con.printText(std::string(1, '\x0F'));
        // Drawing also burns one unit, so this must run once a turn and before burnInFire: fuel 3
        // becomes 2 here, and 2 is the damage done.
        room.fireFuel -= 1;
    }
}

void drawMonsters(Game& g) {
    for (const MonsterSlot& m : g.state.room.monsters) {
        g.con.locate(m.row, m.col);
        g.con.setColor(m.color, 0);
        if (isAlive(m)) g.con.printText(m.glyph);
    }
}

void drawPile(Game& g) {
    Room& room = g.state.room;
    g.con.locate(room.pileRow, room.pileCol);
    g.con.setColor(14);
    // The cap is written back to the room and keeps the index below in range: size 4 picks shade
    // 3, the last one.
    if (room.pileSize > 4) room.pileSize = 4;
    const char* shades[] = {"\xB0", "\xB1", "\xB2", "\xDB"};
    if (room.pileSize >= 1) g.con.printText(shades[static_cast<int>(room.pileSize) - 1]);
}

void drawPlayer(Game& g) {
    const Player& p = g.state.player;
    g.con.locate(p.row, p.col);
    g.con.setColor(p.glyphColor, p.glyphBackground);
    g.con.printText(std::string(1, '\x02'));
    // Printing moved the cursor, so it goes back for the glyph that replaces the first for a
    // high-level varas.
    g.con.locate(p.row, p.col);
    if (isHighLevel(p, Profession::varas)) g.con.printText(std::string(1, '\x01'));
}

void printAt(con::Console& c, int row, int col, std::string_view text) {
    c.locate(row, col);
    c.printText(text);
}

void numberAt(con::Console& c, int row, int col, double value) {
    c.locate(row, col);
    c.printNumber(value);
}

void drawStatus(Game& g) {
    const Player& p = g.state.player;
    con::Console& c = g.con;
    c.setColor(7, 0);
    printAt(c, 2, 22, g.text("St="));
    numberAt(c, 2, 25, p.strength);
    printAt(c, 3, 22, g.text("Hlt="));
    numberAt(c, 3, 26, p.maxHealth);
    printAt(c, 3, 29, g.text("/"));
    numberAt(c, 3, 30, p.health);
    printAt(c, 4, 22, g.text("Dex="));
    numberAt(c, 4, 26, p.dexterity);
    printAt(c, 5, 22, g.text("IQ="));
    numberAt(c, 5, 25, p.maxIq);
    printAt(c, 5, 28, g.text("/"));
    numberAt(c, 5, 29, p.iq);
}

void drawNameBlock(Game& g) {
    const Player& p = g.state.player;
    con::Console& c = g.con;
    c.locate(10, 1);
    c.setColor(14);
    c.printText(p.name);
    c.setColor(12);
    c.printText(g.text(raceText(p.race)));
    c.printText(g.text(professionText(p.profession)));
    c.setColor(7);
    c.printNumber(p.turn);
}

// The caps apply on every call, so a lowered maximum pulls the value down even on a turn without a
// gain. A health of 0 can rise to 1 here, which wakes the player before turnStart tests for
// unconsciousness.
void regenerate(Player& p) {
    if (isMultiple(p.turn, p.healthRegenPeriod)) p.health += 1;
    if (p.health > p.maxHealth) p.health = p.maxHealth;
    if (isMultiple(p.turn, p.iqRegenPeriod)) p.iq += 1;
    if (p.iq > p.maxIq) p.iq = p.maxIq;
}

// Fuel is what is left after this turn's burn-down, so a fire on its last
// turn of fuel burns nobody.
void burnInFire(Game& g) {
    GameState& s = g.state;
    Room& room = s.room;
    if (room.fireFuel <= 0) return;
    for (MonsterSlot& m : room.monsters) {
        if (m.col == room.fireCol && m.row == room.fireRow) m.health -= room.fireFuel;
    }
    Player& p = s.player;
    if (p.col == room.fireCol && p.row == room.fireRow) {
        p.health -= room.fireFuel;
        // The message line has already been printed and cleared this turn, so this text waits for
        // a later one.
        s.message = g.text(" Astuit nuotioon ");
    }
}

}  // namespace

// Each early return skips what follows it: a level-up leaves the turn uncounted and nothing drawn,
// victory comes before the death test, and an unconscious player goes on to monsterPhase without a
// command.
Phase turnStart(Game& g) {
    GameState& s = g.state;
    Player& p = s.player;
    Room& room = s.room;

    if (room.fireRow < kRoomInterior.top) room.fireRow = kRoomInterior.top;
    if (room.fireCol < kRoomInterior.left) room.fireCol = kRoomInterior.left;
    if (room.fireRow > kRoomInterior.bottom) room.fireRow = kRoomInterior.bottom;
    if (room.fireCol > kRoomInterior.right) room.fireCol = kRoomInterior.right;
    if (isHighLevel(p, Profession::maagi)) p.glyphBackground = 3;
    for (MonsterSlot& m : room.monsters) {
        // Column 30 lies to the right of the 21-column frame, so a dead monster occupies no square
        // of the room.
        if (!isAlive(m)) m.col = 30;
    }
    if (wantsLevelUp(p)) return Phase::levelUp;
    p.turn += 1;

    g.con.clearScreen();
    g.con.writePort(con::drive::kControlPort, con::drive::kMotorAOn);
    drawFrame(g);
    g.con.setColor(7);
    printAt(g.con, 1, 22, g.text("P="));
    numberAt(g.con, 1, 24, p.points);
    drawDoors(g.con);
    drawFloor(g);
    g.con.setColor(20, 2);
    if (inGoalRoom(s.world)) printAt(g.con, kGoalStar.row, kGoalStar.col, "*");
    if (p.col == kGoalStar.col && p.row == kGoalStar.row && inGoalRoom(s.world)) return Phase::victory;
    drawFire(g);
    drawMonsters(g);
    drawPile(g);
    drawPlayer(g);
    drawStatus(g);
    drawNameBlock(g);

    // Tested before regenerate, so a health of -1 cannot be healed back to 0; exactly 0 means
    // unconscious, not yet dead.
    if (p.health < 0) return Phase::death;
    regenerate(p);
    if (onDoorSquare(p)) s.message += g.text(" olet oven kohdalla");
    if (p.health == 0 || p.iq < 1) {
        s.message = g.text(" olet tajuton ");
        // With no maximum health left, regeneration can never wake the player
        // and the turns would run on for ever without a key: that is death.
        if (p.health == 0 && p.maxHealth <= 0) return Phase::death;
        return Phase::monsterPhase;
    }
    g.con.locate(15, 1);
    // In English the message is joined from pieces padded to their Finnish
    // lengths: closed up, it reads as a sentence in the same cells.
    g.con.printText(g.language == con::Language::english ? con::closedUp(s.message) : s.message);
    // Cleared after printing so that a message shows once, and before burnInFire so that its text
    // survives.
    s.message.clear();
    burnInFire(g);
    return Phase::commandRead;
}

}  // namespace game
