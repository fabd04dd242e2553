// The phases that interrupt or end the turn loop: the level-up screen, the
// death rolls, the victory screen and the end mark of every run.
#include <string>

#include "game.hpp"

namespace game {

namespace {

// The gains that come with every level, by profession and race; each draw is
// made only when its condition holds.
void applyLevelGains(Game& g, Player& p) {
    using enum Profession;
    const Profession job = p.profession;
    if (job == druidi) p.missileSkill += g.R(2.5);
    if (p.race == Race::hobitti) p.missileSkill += 1;
    if (job == bardi) p.banjos += g.R(2);
    if (job == druidi || job == maagi) p.iqRegenPeriod -= g.R(2);
    if (p.iqRegenPeriod < 1) p.iqRegenPeriod = 1;
    if (job == maagi) p.maxIq += g.R(2);
    if (job == barbaari || job == taistelija) p.strength += g.R(2);
    if (job == pappi || job == barbaari || job == taistelija) p.maxHealth += g.R(2);
    if (job == ninja || job == varas) p.dexterity += g.R(2);
    if (job == pappi || job == barbaari || job == druidi) p.healthRegenPeriod -= g.R(2);
    if (p.healthRegenPeriod < 1) p.healthRegenPeriod = 1;
}

// The stat the key raises, or nullptr for a key that chooses nothing.
float* chosenStat(Player& p, const std::string& key) {
    if (key == "i" || key == "I") return &p.maxIq;
    if (key == "d" || key == "D") return &p.dexterity;
    if (key == "h" || key == "H") return &p.maxHealth;
    if (key == "s" || key == "S") return &p.strength;
    return nullptr;
}

}  // namespace

Phase levelUp(Game& g) {
    Player& p = g.state.player;
    g.con.clearScreen();
    for (const char* line : {"nostat:", "[I]q", "[D]ex", "[H]lt", "[S]tr"}) g.con.printText(g.text(line));
    applyLevelGains(g, p);
    float* stat = nullptr;
    while (stat == nullptr) {
        g.state.key = g.con.readKey();
        stat = chosenStat(p, g.state.key);
    }
    *stat += 1;
    p.level += 1;
    p.levelFactor += 1;
    p.points = 0;
    return Phase::turnStart;
}

Phase death(Game& g) {
    Player& p = g.state.player;
    const double a = g.R(p.maxHealth) + 1;
    const double b1 = g.R(6);
    const double b2 = g.R(6);
    const double b3 = g.R(6);
    const double b = b1 + b2 + b3 + 3 + p.health;
    if (a > b) {
        p.health = 0;
        p.maxHealth -= 1;
        return Phase::turnStart;
    }
    // Everyone makes the resurrection roll; only a priest can profit from it.
    const double c = g.R(p.level) + 1;
    const double e = g.R(101);
    if (p.profession == Profession::pappi && c > e) {
        g.state.message = g.text("Nousit kuolleista");
        p.health = p.maxHealth;
        p.iq = p.maxIq;
        return Phase::turnStart;
    }
    return Phase::quit;
}

Phase victory(Game& g) {
    g.con.clearScreen();
    g.con.setGraphicsMode();
    // In graphics mode: a red screen and palette 0.
    g.con.setColor(4, 2);
    g.con.printText(g.text("Vapauduit linnoituksesta ja saavutit korkeimman onnen."));
    g.con.printText(g.text("Geinasit mainetta ja kunniaa(ja himolootan)"));
    g.con.waitForKey();
    return Phase::quit;
}

Phase quit(Game& g) {
    // Blinking red on black on the text screen; after victory the same call
    // keeps the red graphics background and palette 0.
    g.con.setColor(20, 0);
    g.con.locate(g.state.player.row, g.state.player.col);
    g.con.printText(std::string(1, '\x01'));
    g.con.locate(25, 1);
    g.con.endProgram();
}

}  // namespace game
