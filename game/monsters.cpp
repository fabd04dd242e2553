// The monsters' side of a turn: the drive motor goes off, every monster steps
// toward the player, the special monsters act, then come the melee exchange
// and the monsters' own attacks.
#include <cmath>
#include <string_view>

#include "console/drive_controller.hpp"
#include "game.hpp"
#include "melee.hpp"

namespace game {

namespace {

MonsterSlot& slotOf(Game& g, int slot) { return g.state.room.monsters[slot - 1]; }

bool actsAs(const MonsterSlot& m, std::string_view name) { return isAlive(m) && m.name == name; }

// Dead monsters move too; they are simply not drawn.
void stepTowardPlayer(Game& g) {
    const Player& p = g.state.player;
    for (MonsterSlot& m : g.state.room.monsters) {
        if (p.row + 1 < m.row) m.row = m.row - 1.0;
        if (p.row - 1 > m.row) m.row = m.row + 1.0;
        if (p.col + 1 < m.col) m.col = m.col - 1.0;
        if (p.col - 1 > m.col) m.col = m.col + 1.0;
    }
}

void jumpToRandomSquare(Game& g, MonsterSlot& m) {
    m.row = g.R(7) + 2;
    m.col = g.R(19) + 2;
}

// Slot 9 acts whenever it lives; only the chaos mage makes anything of its
// roll. Returns true when the roll starts an earthquake.
bool chaosMage(Game& g) {
    MonsterSlot& m = slotOf(g, 9);
    if (!isAlive(m)) return false;
    bool mage = m.name == monster::kaaosmaagi;
    if (mage) jumpToRandomSquare(g, m);
    double chaos = g.R(10) + 1;
    if (chaos == 10 && mage) {
        // The earthquake takes these 20 iq again, so it costs the player none.
        g.state.player.iq = g.state.player.iq + 20.0;
        return true;
    }
    if (chaos < 5 && mage) {
        Room& room = g.state.room;
        room.fireRow = g.R(7) + 2;
        room.fireCol = g.R(19) + 2;
        room.fireRow = g.R(4) + room.fireRow + 1;
    }
    return false;
}

// Returns true when the phase ends in an earthquake.
bool specialMonsters(Game& g) {
    GameState& s = g.state;
    Player& p = s.player;
    if (actsAs(slotOf(g, 2), monster::litsi)) {
        s.message += g.text(" litsi ampuu salamalla");
        p.health = p.health - 1.0;
    }
    if (MonsterSlot& m = slotOf(g, 3); actsAs(m, monster::litsi)) {
        jumpToRandomSquare(g, m);
        s.message += g.text(" litsi ampuu salamalla");
        p.health = p.health - 1.0;
    }
    if (MonsterSlot& m = slotOf(g, 4); actsAs(m, monster::sampomonsteri)) {
        Bolt& b = s.bolt;
        b.row = m.row;
        b.col = m.col;
        b.rowStep = g.R(3) - 1;
        b.colStep = g.R(3) - 1;
        b.range = p.level;
        s.message += g.text(" Sampomonsteri ampuu salamalla ");
    }
    if (MonsterSlot& m = slotOf(g, 8); actsAs(m, monster::superlitsi)) {
        jumpToRandomSquare(g, m);
        s.message += g.text("superlitsi ampuu salamalla");
        p.health = p.health - g.R(15);
    }
    return chaosMage(g);
}

// A blow from afar would make no sense, so the monster must stand next to the
// player as well as meet the row test of the attack.
bool attackTrigger(const MonsterSlot& m, const Player& p) {
    bool nextTo = std::abs(m.row - p.row) <= 1 && std::abs(m.col - p.col) <= 1;
    bool rowTest = p.row - 1 < m.row && m.row < p.row + 1;
    bool colTest = p.row - 1 < m.col && m.col < p.row + 1;
    return nextTo && rowTest && colTest;
}

}  // namespace

Phase monsterPhase(Game& g) {
    g.con.writePort(con::drive::kControlPort, con::drive::kMotorsOff);
    stepTowardPlayer(g);
    if (specialMonsters(g)) return Phase::earthquake;
    if (actsAs(slotOf(g, 4), monster::sampomonsteri)) return Phase::boltFlight;

    const Player& p = g.state.player;
    for (int slot = 1; slot <= kSlots; ++slot) {
        const MonsterSlot& m = slotOf(g, slot);
        if (isAlive(m) && m.row == p.row && m.col == p.col) {
            meleeExchange(g, slot);
        } else if (attackTrigger(m, p) && isAlive(m)) {
            monsterAttack(g, slot);
        }
    }
    return Phase::squareCheck;
}

}  // namespace game
