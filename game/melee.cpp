// The melee exchange and the monsters' own attacks. The slots differ only in
// their texts and a few small rules, so one table holds them all.
#include "melee.hpp"

#include <array>
#include <cmath>
#include <string>

namespace game {

namespace {

struct SlotRules {
    double defenceBonus;          // d = R(h) + defenceBonus
    const char* hitEnding;        // " lyot " + name + hitEnding
    const char* playerMiss;
    bool playerMissReplaces;      // the miss text replaces the whole message
    const char* monsterMissBefore;  // monsterMissBefore + name + monsterMissAfter
    const char* monsterMissAfter;
    bool monsterMissReplaces;
    bool damageInSixths;          // damage floor(r * h / 6) + 1 instead of R(h) + 1
    bool tieIsSilent;             // the monster misses only when d2 < a2
};

constexpr std::array<SlotRules, kSlots> kRules{{
    {1, "a ", " huidot mihin sattuu ", false, "", " hosuu ", false, false, false},
    {1, "a ", " huidot mihin sattuu ", false, "", " huitoo mihin sattuu ", false, false, false},
    {1, "a ", " hosut liikaa ", false, "", " huitelee pahasti ohi ", false, false, false},
    {1, "a ", " ohi huitaisit ", false, "", " hosuu ohi ", false, true, false},
    {1, "a ", " lyot ohi ", true, "", " lyo ohi ", false, false, false},
    {0, "a ", " tirvaiset ohi ", false, "", " huitaisee ohi ", false, false, false},
    {1, "a ", " ohi huidoit ", false, " ohi meni ", "lta", false, false, true},
    {1, "ia ", "isket ohi ", false, "", " lyo ohi ", true, false, false},
    {1, "a ", " et osunut ", false, "", " ei osunut ", false, false, false},
}};

void say(std::string& message, const std::string& text, bool replaces) {
    if (replaces) message = text;
    else message += text;
}

}  // namespace

void meleeExchange(Game& g, int slot) {
    GameState& s = g.state;
    Player& p = s.player;
    MonsterSlot& m = s.room.monsters[slot - 1];
    const SlotRules& rules = kRules[slot - 1];

    double a = g.R(p.dexterity) + 1 + p.mood;
    if (p.profession == Profession::barbaari) a = std::floor(p.strength / 6.0) + a + p.mood;
    if (p.profession == Profession::taistelija) {
        double r = con::nextRandom(g.rng);
        a = std::floor(r * p.level / 4) + a;
    }
    double d = g.R(m.health) + rules.defenceBonus;
    if (a > d) {
        double blow = g.R(p.strength);
        m.health = m.health - blow - 1 - p.mood;
        s.message += g.text(" lyot ") + g.text(m.name) + g.text(rules.hitEnding);
        p.points = p.points + 1.0;
    }
    if (d + 1 > a) say(s.message, g.text(rules.playerMiss), rules.playerMissReplaces);

    // The monster strikes back even when the blow above has just killed it.
    double a2 = g.R(p.dexterity) + 1 - p.mood;
    double d2 = g.R(m.health) + m.kind;
    if (d2 > a2) {
        double damage = 0;
        if (rules.damageInSixths) {
            double r = con::nextRandom(g.rng);
            damage = std::floor(r * m.health / 6) + 1;
        } else {
            damage = g.R(m.health) + 1;
        }
        p.health = p.health - damage;
        s.message += g.text(m.name) + g.text(" tirvaisee sinua ");
    }
    bool misses = rules.tieIsSilent ? d2 < a2 : a2 + 1 > d2;
    if (misses) {
        say(s.message, g.text(rules.monsterMissBefore) + g.text(m.name) + g.text(rules.monsterMissAfter),
            rules.monsterMissReplaces);
    }
}

void monsterAttack(Game& g, int slot) {
    GameState& s = g.state;
    Player& p = s.player;
    const MonsterSlot& m = s.room.monsters[slot - 1];

    // A wounded player dodges worse. Without any maximum health left there is
    // nothing to dodge with but the mood.
    double r = con::nextRandom(g.rng);
    double reach = std::floor(r * p.dexterity + p.level / 2.0);
    double fraction = p.maxHealth > 0 ? reach * p.health / p.maxHealth : 0.0;
    double dodge = fraction - p.mood;
    double roll = g.R(16) + 3;

    if (slot == 1) {
        if (dodge <= roll) {
            p.health = p.health - 1.0;
            s.message += g.text(m.name) + g.text(" lyo ");
        }
        return;
    }
    if (dodge < roll) p.health = p.health - 1.0;
    s.message += g.text(m.name) + g.text(" lyo ");
}

}  // namespace game
