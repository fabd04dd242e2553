// A game on the in-memory terminal, with the generator at a known state.
#pragma once

#include "console/console.hpp"
#include "console/testing.hpp"
#include "game/game.hpp"

struct GameFixture {
    con::ScriptedTerminal term;
    con::Console con{term};
    con::Rng rng;
    game::Game g{{}, con, rng};
};
