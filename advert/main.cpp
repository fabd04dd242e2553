// mainos: shows the advert picture once and ends.
#include "advert/advert.hpp"
#include "system/linux_terminal.hpp"

int main() {
    return con::runOnTerminal("mainos", [](con::Console& c) {
        con::Rng rng;
        advert::showAdvert(c, rng);
    });
}
