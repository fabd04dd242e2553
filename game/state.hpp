// The records of one game: the player, the world grid, the current room with
// its nine monster slots, the message line, the last key and the bolt in
// flight. Every number is a float holding a whole value.
#pragma once

#include <array>
#include <string>

#include "room_geometry.hpp"
#include "vocabulary.hpp"

namespace game {

struct Player {
    std::string name;
    Race race = Race::ihminen;
    Profession profession = Profession::taistelija;
    float row = 0;
    float col = 0;
    float glyphColor = 0;
    float glyphBackground = 0;
    float maxHealth = 0;
    float health = 0;
    float strength = 0;
    float dexterity = 0;
    float maxIq = 0;
    float iq = 0;
    float missileSkill = 0;
    float ammo = 0;
    float mood = 0;
    float iqRegenPeriod = 0;
    float healthRegenPeriod = 0;
    float turn = 0;
    float level = 0;
    float points = 0;
    float levelFactor = 0;
    float bandAids = 0;
    float ductTape = 0;
    float fireToys = 0;
    float lightningToys = 0;
    float bottles = 0;
    float banjos = 0;
};

inline bool inRoomInterior(const Player& p) {
    const Area& floor = kRoomInterior;
    return !(p.row < floor.top || p.row > floor.bottom || p.col < floor.left || p.col > floor.right);
}

struct World {
    float roomRow = 0;
    float roomCol = 0;
    float goalRow = 0;
    float goalCol = 0;
};

struct MonsterSlot {
    float health = 0;
    float kind = 0;
    std::string name;
    std::string glyph;
    float color = 0;
    float col = 0;
    float row = 0;
};

constexpr int kSlots = 9;

// A monster lives while its health is 1 or more.
inline bool isAlive(const MonsterSlot& m) { return m.health >= 1; }

// The kick and the fire burst reach the eight squares around the player and
// the player's own.
inline bool withinOneSquare(const MonsterSlot& m, const Player& p) {
    return double(p.col) - 2 < m.col && m.col < double(p.col) + 2 && double(p.row) - 2 < m.row &&
           m.row < double(p.row) + 2;
}

struct Room {
    float pileSize = 0;
    float pileRow = 0;
    float pileCol = 0;
    float fireRow = 0;
    float fireCol = 0;
    float fireFuel = 0;
    // Slot n (1..9) is monsters[n - 1].
    std::array<MonsterSlot, kSlots> monsters{};
};

// A lightning bolt while it flies.
struct Bolt {
    float row = 0;
    float col = 0;
    float rowStep = 0;
    float colStep = 0;
    float range = 0;
};

struct GameState {
    Player player;
    World world;
    Room room;
    std::string message;
    std::string key;
    Bolt bolt;
};

}  // namespace game
