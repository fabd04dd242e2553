// vimba: the dungeon game on the terminal.
#include "system/linux_terminal.hpp"
#include "game/game.hpp"

int main() {
    return con::runOnTerminal("vimba", [](con::Console& c) {
        con::Rng rng;
        game::Game g{{}, c, rng};
        game::run(g);
    });
}
