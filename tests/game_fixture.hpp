// A game on the in-memory terminal, with the generator at a known state.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "console/console.hpp"
#include "console/testing.hpp"
#include "game/game.hpp"

struct GameFixture {
    con::ScriptedTerminal term;
    con::Console con{term};
    con::Rng rng;
    game::Game g{{}, con, rng};

    // Every slot dead and parked off the room, so a monster phase draws nothing.
    void parkAllMonsters() {
        for (auto& m : g.state.room.monsters) {
            m.health = 0;
            m.row = 5;
            m.col = 30;
        }
    }

    game::MonsterSlot& slot(int n) { return g.state.room.monsters[n - 1]; }

    // Puts a monster of that name and health on a square of slot n.
    game::MonsterSlot& put(int n, std::string name, float health, float row, float col) {
        auto& m = slot(n);
        m.name = std::move(name);
        m.health = health;
        m.row = row;
        m.col = col;
        return m;
    }
};

// The next n generator values from a state, without touching the game's own.
inline std::vector<double> nextDraws(con::Rng rng, int n) {
    std::vector<double> r;
    for (int i = 0; i < n; ++i) r.push_back(con::nextRandom(rng));
    return r;
}

// The state n draws later.
inline con::Rng advanced(con::Rng rng, int n) {
    for (int i = 0; i < n; ++i) con::nextRandom(rng);
    return rng;
}

// R(n) of an already drawn value r.
inline double R(double r, double n) { return std::floor(r * n); }

// The first generator state whose next n draws satisfy `wanted`.
inline con::Rng stateWhere(int n, const std::function<bool(const std::vector<double>&)>& wanted) {
    for (std::uint32_t x = 1; x < (1u << 24); ++x) {
        if (wanted(nextDraws(con::Rng{x}, n))) return con::Rng{x};
    }
    ADD_FAILURE() << "no generator state gives the wanted draws";
    return {};
}
