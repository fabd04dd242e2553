// The player's two attacks: the missile, which counts squares along a row or
// a column and meets whatever slot stands on one of them, and the spin kick,
// which hits everything within one square of the player at once.
#include <cmath>
#include <string>

#include "game.hpp"

namespace game {

namespace {

constexpr std::string_view kKickFailed = " mokasit kierrepotkusi ";

// How hard a missile hits depends on who threw it.
double damageDie(Race race) {
    double die = 6;
    if (race == Race::hiisi || race == Race::kaapio) die = 6 + 14;
    if (race == Race::peikko || race == Race::maahinen || race == Race::hobitti) die = 6 - 2;
    return die;
}

// The first slot on the square, alive or dead: the missile never looks at
// health, so it can meet a dead monster parked off the room.
MonsterSlot* slotOn(Room& room, double row, double col) {
    for (MonsterSlot& m : room.monsters) {
        if (m.row == row && m.col == col) return &m;
    }
    return nullptr;
}

// The monster's dodge roll against the attack score. Returns true when the
// monster dodged outright, so that the missile may fly on past it.
bool hitTest(Game& g, MonsterSlot& m, double score, double die) {
    GameState& s = g.state;
    double dodge = g.R(m.health);
    if (dodge + 1 > score) s.message = g.text(m.name) + g.text(" vaisti ammuksesi ");
    if (score > dodge) {
        s.message = g.text("Osuit ") + g.text(m.name) + g.text("in");
        double wound = g.R(die);
        m.health = m.health - wound - 1;
        s.player.points = s.player.points + 1.0;
    }
    return score < dodge;
}

}  // namespace

Phase shoot(Game& g) {
    GameState& s = g.state;
    Player& p = s.player;
    if (p.ammo < 1 || p.missileSkill < 1) {
        s.message = g.text("Ei ole tarvikkeita");
        return Phase::turnStart;
    }
    p.ammo = p.ammo - 1.0;
    double skillRoll = g.R(p.missileSkill);
    double levelRoll = g.R(p.level);
    double dexterityRoll = g.R(p.dexterity);
    double score = skillRoll + levelRoll + dexterityRoll + 3;
    double row = p.row;
    double col = p.col;

    g.con.locate(15, 1);
    g.con.setColor(4);
    g.con.printText(g.text("suunta[82Z46]"));
    double rowStep = 0;
    double colStep = 0;
    double range = double(p.missileSkill) + 2;
    s.key = g.con.readKey();
    if (s.key == "8") rowStep = -1;
    if (s.key == "2") rowStep = 1;
    if (s.key == "4") colStep = -1;
    if (s.key == "6") colStep = 1;
    if (s.key == "z" || s.key == "Z") {
        p.ammo = p.ammo + 1.0;
        return Phase::turnStart;
    }

    // Any other key spends the missile on the player's own square.
    double die = 0;
    while (true) {
        double wobble = g.R(2);
        score = score - wobble;
        die = damageDie(p.race);
        if (range < 1) break;
        range = range - 1;
        row = row + rowStep;
        col = col + colStep;
        MonsterSlot* met = slotOn(s.room, row, col);
        if (met == nullptr) continue;
        bool dodged = hitTest(g, *met, score, die);
        // Slot 1 lets the missile fly on even with no range left, which
        // costs one more wobble before the flight ends.
        if (met == &s.room.monsters[0] && dodged) continue;
        if (range > 0 && dodged) continue;
        break;
    }

    // The races with the middling die give the monsters only every fourth turn.
    if (die == 4 || die > 8) return Phase::monsterPhase;
    if (std::fmod(p.turn, 4) == 0) return Phase::monsterPhase;
    return Phase::turnStart;
}

Phase spinKick(Game& g) {
    GameState& s = g.state;
    Player& p = s.player;
    if (p.col > 19 || p.col < 3 || p.row > 7 || p.row < 3) {
        s.message = g.text("Ei tilaa");
        return Phase::turnStart;
    }
    double effort = g.R(2);
    p.health = p.health - effort;
    if (p.strength < 10 || double(p.maxHealth) * 3 / 4 > p.health) {
        s.message = g.text(kKickFailed);
        return Phase::monsterPhase;
    }

    double kick = g.R(p.dexterity) + 1 + p.mood;
    if (p.profession == Profession::ninja) kick = g.R(p.level) + kick;
    if (kick < 11) s.message = g.text(kKickFailed);
    if (kick < 6) {
        double sprain = g.R(2);
        p.health = p.health - sprain;
    }
    if (kick < 11) return Phase::monsterPhase;

    g.con.locate(p.row, p.col);
    g.con.setColor(p.glyphColor, 0);
    g.con.printText("@");
    p.points = g.R(10) + p.points + 1;
    for (MonsterSlot& m : s.room.monsters) {
        if (!withinOneSquare(m, p)) continue;
        m.health = double(m.health) - p.strength - p.mood;
        s.message += g.text(" potkit ") + g.text(m.name) + g.text("a");
    }
    g.con.tone(37, 9);
    return Phase::monsterPhase;
}

}  // namespace game
