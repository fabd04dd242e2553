// The world grid and the rooms: worldSetup places the player and the goal
// room once per game; roomEntry rolls a whole new room at every entry.
#include <cmath>

#include "game.hpp"
#include "monster_table.hpp"

namespace game {

Phase worldSetup(Game& g) {
    Player& p = g.state.player;
    World& w = g.state.world;
    p.row = kDoorRow;
    p.col = kRoomFrame.left;
    w.roomRow = kStartRoom.row;
    w.roomCol = kStartRoom.col;
    // The goal is never the start room; a roll of (1, 1) is thrown away whole.
    do {
        w.goalRow = g.R(10) + 1;
        w.goalCol = g.R(10) + 1;
    } while (w.goalRow == kStartRoom.row && w.goalCol == kStartRoom.col);
    return Phase::roomEntry;
}

namespace {

void rollPile(Game& g, Room& room, double level, double iq) {
    room.pileSize = 0;
    // With level 3 and b at 10, an a of 8 gives a pile (13 > 12) and an a of 9 does not (13 > 13
    // fails). The place is rolled either way.
    const double a = g.R(13);
    const double b = g.R(iq);
    if (b + level > a + 4) room.pileSize = g.R(4) + 1;
    room.pileRow = g.R(4) + 2;
    room.pileCol = g.R(4) + 2;
}

void rollFire(Game& g, Room& room, double level) {
    room.fireRow = g.R(7) + 2;
    room.fireCol = g.R(7) + 2;
    const double fuel = g.R(level);
    const double spent = g.R(12);
    room.fireFuel = fuel - spent;
    // Fuel 9 less 4 spent leaves 5; fuel 3 less 7 would be negative and becomes 0, which drawFire
    // and burnInFire take as no fire.
    if (room.fireFuel < 1) room.fireFuel = 0;
}

void applyMonsterKind(Game& g, MonsterSlot& m, int slot) {
    const MonsterKind& k = monsterKind(slot, static_cast<int>(m.kind));
    m.name = k.name;
    m.glyph = std::string(1, k.glyph);
    switch (k.colour) {
        case MonsterKind::Colour::fixed: m.color = k.base; break;
        case MonsterKind::Colour::rolled: m.color = g.R(k.roll) + k.base; break;
        case MonsterKind::Colour::player: m.color = g.state.player.glyphColor; break;
    }
}

// Each loop finishes all nine slots before the next begins, so merging them would hand out the
// rolls in another order. applyMonsterKind looks up the capped kind, so it has to follow the loop
// that caps it.
void rollMonsters(Game& g, Room& room, double level) {
    for (MonsterSlot& m : room.monsters) m.health = 0;
    for (MonsterSlot& m : room.monsters) {
        const double r = con::nextRandom(g.rng);
        // At level 20 an r of 0.5 gives floor(2.5) + 1 = 3; the next loop caps what high levels
        // reach at 6.
        m.kind = std::floor(r * level / 4) + 1;
    }
    for (MonsterSlot& m : room.monsters) {
        if (m.kind > 6) m.kind = 6;
    }
    for (MonsterSlot& m : room.monsters) {
        const double roll = g.R(level);
        // The added 1 keeps a monster alive on a roll of 0: kind 3 then has 3 health, and a roll
        // of 4 gives 15.
        m.health = (roll + 1) * m.kind;
    }
    for (int slot = 1; slot <= kSlots; ++slot) applyMonsterKind(g, room.monsters[slot - 1], slot);
    for (MonsterSlot& m : room.monsters) {
        m.col = g.R(19) + 2;
        m.row = g.R(7) + 2;
    }
}

}  // namespace

Phase roomEntry(Game& g) {
    const Player& p = g.state.player;
    Room& room = g.state.room;
    rollPile(g, room, p.level, p.iq);
    rollFire(g, room, p.level);
    rollMonsters(g, room, p.level);
    return Phase::turnStart;
}

}  // namespace game
