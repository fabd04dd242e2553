// What the character's choices roll: the start values, each race and each
// profession, the clamps and the ammunition bonus. Every formula draws its
// R() terms left to right into named locals, then sums them in double as
// written and stores the result into the float field.
#include "character_rolls.hpp"

namespace game {

namespace {

// Turns a race number and a profession number into a new player's attributes. setStartValues lays
// the base, applyRace and applyProfession each hand the shared Player to one helper,
// clampAttributes bounds the totals and addAmmoBonus rolls from the final missile skill. The order
// matters: races assign some fields outright that professions then adjust, and additions made
// after the clamp could pass its limits. Each draw steps the generator, so moving or dropping one
// changes the results after it; the named locals fix an order that C++ leaves open within a sum.
void applyElf(Game& g, Player& p) {
    const double s = g.R(3) + 1;
    // One roll picks the kind of elf and trades its gifts. With s = 1 missile skill is 5 and
    // dexterity gets 2 extra; with s = 3 missile skill is 3 and dexterity gets none, but strength,
    // IQ and health each get 3 instead of 1.
    p.missileSkill = 6 - s;
    const int sub = static_cast<int>(s) - 1;
    p.glyphColor = (sub == 0) ? 15 : (sub == 1) ? 7 : 8;
    p.race = sub == 0 ? Race::suurhaltija : sub == 1 ? Race::harmaahaltija : Race::mustahaltija;
    p.bottles += 1;
    const double banjoRoll = g.R(4);
    p.banjos = banjoRoll + p.banjos + 1;
    p.iqRegenPeriod -= 1;
    const double dex1 = g.R(8);
    const double dex2 = g.R(8);
    p.dexterity = dex1 + p.dexterity + dex2 + 4 + (3 - s);
    const double str = g.R(6);
    p.strength = str + p.strength + 1 + s;
    const double iq1 = g.R(6);
    const double iq2 = g.R(6);
    p.maxIq = iq1 + p.maxIq + iq2 + 4 + s;
    const double hlt = g.R(6);
    p.maxHealth = hlt + p.maxHealth + 1 + s;
}

void applyHuman(Game& g, Player& p) {
    const double c = g.R(6) + 1;
    // A c of 1 or 2 draws its colour here and a c of 3 to 6 in the next test, so one colour draw
    // is used either way and the later rolls keep their places.
    if (c < 3) p.glyphColor = g.R(2) + 14;
    // The R(3) is drawn for c = 6 too, before the colour is overridden.
    if (c > 2) p.glyphColor = g.R(3) + 6;
    if (c == 6) p.glyphColor = 4;
    p.race = Race::ihminen;
    const double bottleRoll = g.R(2);
    p.bottles = bottleRoll + p.bottles;
    const double banjoRoll = g.R(2);
    p.banjos = banjoRoll + p.banjos;
    const double dex = g.R(6);
    p.dexterity = dex + p.dexterity + 4;
    const double str = g.R(6);
    p.strength = str + p.strength + 4;
    const double iq = g.R(6);
    p.maxIq = iq + p.maxIq + 4;
    const double hlt = g.R(6);
    p.maxHealth = hlt + p.maxHealth + 4;
    p.missileSkill = 2;
}

void applyHobbit(Game& g, Player& p) {
    p.iqRegenPeriod += 1;
    p.glyphColor = 8;
    p.race = Race::hobitti;
    p.banjos += 1;
    const double bottleRoll = g.R(2);
    p.bottles = bottleRoll + p.bottles + 1;
    const double dex1 = g.R(6);
    const double dex2 = g.R(6);
    p.dexterity = dex1 + p.dexterity + dex2 + 2;
    const double str = g.R(6);
    p.strength = str + p.strength + 1;
    const double iq1 = g.R(4);
    const double iq2 = g.R(4);
    p.maxIq = iq1 + p.maxIq + iq2 + 3;
    const double hlt = g.R(6);
    p.maxHealth = hlt + p.maxHealth + 5;
    p.healthRegenPeriod = 12;
    // Replaces the start value of 3 instead of adding to it. A farmer's 3 off then gives -1, which
    // clampAttributes raises to 1.
    p.levelFactor = 2;
    p.missileSkill = g.R(4) + 4;
}

// Leaves missileSkill as it was, as the goblin and the troll do. From the start value of 0, shoot
// refuses to throw until a profession has added at least 1.
void applyGnome(Game& g, Player& p) {
    p.iqRegenPeriod += 1;
    p.glyphColor = 6;
    p.race = Race::maahinen;
    p.bottles += 1;
    const double dex = g.R(6);
    p.dexterity = dex + p.dexterity + 2;
    const double str1 = g.R(6);
    const double str2 = g.R(6);
    p.strength = str1 + p.strength + str2 + 2;
    const double iq1 = g.R(4);
    const double iq2 = g.R(4);
    p.maxIq = iq1 + p.maxIq + iq2 + 2;
    const double hlt1 = g.R(6);
    const double hlt2 = g.R(6);
    p.maxHealth = hlt1 + p.maxHealth + hlt2 + 3;
}

void applyDwarf(Game& g, Player& p) {
    p.glyphColor = 6;
    p.healthRegenPeriod = 9;
    p.race = Race::kaapio;
    p.bottles += 2;
    p.iqRegenPeriod += 1;
    const double dex = g.R(4);
    p.dexterity = dex + p.dexterity + 1;
    const double str1 = g.R(6);
    const double str2 = g.R(6);
    p.strength = str1 + p.strength + str2 + 3;
    const double iq1 = g.R(6);
    const double iq2 = g.R(4);
    p.maxIq = iq1 + p.maxIq + iq2 + 2;
    const double hlt1 = g.R(6);
    const double hlt2 = g.R(8);
    p.maxHealth = hlt1 + p.maxHealth + hlt2 + 4;
    p.levelFactor = 4;
    // The least skill shoot accepts. No profession lowers it, so every dwarf starts able to throw.
    p.missileSkill = 1;
}

void applyGoblin(Game& g, Player& p) {
    p.glyphColor = 10;
    p.race = Race::hiisi;
    p.bottles += 1;
    p.iqRegenPeriod += 2;
    p.healthRegenPeriod = 8;
    const double dex = g.R(4);
    p.dexterity = dex + p.dexterity + 1;
    const double str1 = g.R(6);
    const double str2 = g.R(6);
    const double str3 = g.R(4);
    // From a base of 0, draws of 5, 5 and 3 give 17, still under the cap of 20.
    p.strength = str1 + p.strength + str2 + str3 + 4;
    const double iq = g.R(4);
    p.maxIq = iq + p.maxIq + 1;
    const double hlt1 = g.R(8);
    const double hlt2 = g.R(8);
    p.maxHealth = hlt1 + p.maxHealth + hlt2 + 4;
    p.levelFactor = 4;
}

void applyTroll(Game& g, Player& p) {
    p.glyphColor = 10;
    p.race = Race::peikko;
    p.bottles += 1;
    p.iqRegenPeriod += 9;
    p.healthRegenPeriod = 3;
    const double dex = g.R(3);
    p.dexterity = dex + p.dexterity + 1;
    const double str1 = g.R(8);
    const double str2 = g.R(8);
    const double str3 = g.R(8);
    // From a base of 0, three draws of 7 give 24, which clampAttributes later cuts to 20.
    p.strength = str1 + p.strength + str2 + str3 + 3;
    // The troll's IQ replaces whatever was there, the cheat's 20 included.
    p.maxIq = g.R(2) + 1;
    const double hlt1 = g.R(9);
    const double hlt2 = g.R(9);
    p.maxHealth = hlt1 + p.maxHealth + hlt2 + 5;
    p.levelFactor = 8;
}

void applyFighter(Game& g, Player& p) {
    p.missileSkill += 1;
    p.profession = Profession::taistelija;
    const double str = g.R(6);
    p.strength = str + p.strength + 1;
    const double dex = g.R(6);
    p.dexterity = dex + p.dexterity + 1;
    p.maxHealth += 1;
    // Relative to the period the race left: a troll's 3 becomes 2, a hobbit's 12 becomes 11.
    p.healthRegenPeriod -= 1;
}

void applyMage(Game& g, Player& p) {
    p.profession = Profession::maagi;
    const double fire = g.R(4);
    // The draw is doubled before the fixed 4 is added, so a draw of 0 adds 4 and a draw of 3 adds
    // 10.
    p.fireToys = fire * 2 + p.fireToys + 4;
    const double lightning = g.R(4);
    p.lightningToys = lightning * 2 + p.lightningToys + 4;
    p.iqRegenPeriod -= 2;
    const double iq = g.R(10);
    p.maxIq = iq + p.maxIq + 1;
    p.levelFactor -= 1;
    p.healthRegenPeriod += 1;
    p.glyphBackground = 1;
}

void applyBarbarian(Game& g, Player& p) {
    p.iqRegenPeriod += 2;
    p.healthRegenPeriod -= 2;
    p.profession = Profession::barbaari;
    const double str = g.R(8);
    p.strength = str + p.strength + 1;
    const double hlt = g.R(8);
    p.maxHealth = hlt + p.maxHealth + 1;
    const double iqLoss = g.R(6);
    // Can go below zero for a while: a troll's IQ of 2 with a draw of 5 becomes -4, and
    // clampAttributes brings it up to 1.
    p.maxIq = p.maxIq - iqLoss - 1;
    p.levelFactor += 2;
    // Discards what the race gave, such as the hobbit's one, so this has to follow applyRace.
    p.banjos = 0;
    // Mood counts twice in spinKick, once in the roll that decides whether the kick lands and once
    // in the damage.
    p.mood += 3;
}

void applyThief(Game& g, Player& p) {
    // From the start value of 0 this makes mood -1, which takes one off both the kick roll and the
    // kick's damage in spinKick.
    p.mood -= 1;
    p.profession = Profession::varas;
    const double dex = g.R(6);
    p.dexterity = dex + p.dexterity + 1;
    const double banjoRoll = g.R(6);
    p.banjos = banjoRoll + p.banjos + 1;
    p.levelFactor -= 1;
}

void applyPriest(Game& g, Player& p) {
    p.bandAids += 8;
    p.ductTape += 1;
    p.profession = Profession::pappi;
    const double hlt = g.R(4);
    p.maxHealth = hlt + p.maxHealth + 1;
    p.iqRegenPeriod -= 1;
    const double iq = g.R(4);
    p.maxIq = iq + p.maxIq + 1;
    p.healthRegenPeriod -= 1;
    p.levelFactor += 1;
    p.glyphBackground = 7;
}

void applyDruid(Game& g, Player& p) {
    p.missileSkill += 2;
    // Fixed and without a draw; addAmmoBonus puts its own roll on top.
    p.ammo += 40;
    p.profession = Profession::druidi;
    p.banjos += 1;
    p.levelFactor += 4;
    const double hlt = g.R(6);
    p.maxHealth = hlt + p.maxHealth + 1;
    const double iq = g.R(6);
    p.maxIq = iq + p.maxIq + 1;
    p.healthRegenPeriod -= 1;
    p.iqRegenPeriod -= 1;
    const double str = g.R(6);
    p.strength = str + p.strength + 1;
    const double dex = g.R(6);
    p.dexterity = dex + p.dexterity + 1;
    p.glyphBackground = 2;
}

void applyBard(Game& g, Player& p) {
    const double skill = g.R(8);
    // The added 1 means that even a race with no missile skill can throw as a bard.
    p.missileSkill = skill + p.missileSkill + 1;
    const double ammo = g.R(20);
    p.ammo = ammo + p.ammo;
    p.profession = Profession::bardi;
    p.levelFactor -= 1;
    p.maxIq += 1;
    const double bottleRoll = g.R(4);
    p.bottles = bottleRoll + p.bottles + 1;
    const double banjoRoll = g.R(10);
    p.banjos = banjoRoll + p.banjos + 1;
    const double hlt = g.R(4);
    p.maxHealth = hlt + p.maxHealth + 1;
    const double dex = g.R(6);
    p.dexterity = dex + p.dexterity + 1;
    const double str = g.R(4);
    p.strength = str + p.strength + 1;
    const double bandAidRoll = g.R(4);
    p.bandAids = bandAidRoll + p.bandAids + 1;
    const double tapeRoll = g.R(2);
    p.ductTape = tapeRoll + p.ductTape;
    const double fire = g.R(4);
    p.fireToys = fire + p.fireToys + 1;
    const double lightning = g.R(4);
    p.lightningToys = lightning + p.lightningToys + 1;
    p.iqRegenPeriod -= 1;
    p.healthRegenPeriod -= 1;
}

void applyNinja(Game& g, Player& p) {
    const double skill = g.R(7);
    // Nothing fixed is added here, so a goblin who draws 0 stays at 0 and shoot turns him away.
    p.missileSkill = skill + p.missileSkill;
    p.profession = Profession::ninja;
    p.maxHealth += 1;
    const double dex = g.R(8);
    p.dexterity = dex + p.dexterity + 1;
    p.strength += 1;
    // spinKick fails outright below strength 10, so this floor lets every new ninja past that
    // test. The later clamp keeps it, as its own floor is lower.
    if (p.strength < 10) p.strength = 10;
    if (p.maxHealth < 9) p.maxHealth = 9;
    p.levelFactor += 2;
}

void applyFarmer(Game& g, Player& p) {
    const double skill = g.R(2);
    p.missileSkill = skill + p.missileSkill;
    const double banjoRoll = g.R(2);
    p.banjos = banjoRoll + p.banjos;
    p.profession = Profession::maanviljelija;
    p.bottles += 1;
    // Takes the start value of 3 down to 0, which relies on clampAttributes to become 1; a troll's
    // 8 becomes 5.
    p.levelFactor -= 3;
}

}  // namespace

// Zeroes the fields that the race and profession helpers add to, so it must run before them.
// Fields not named here, such as healthRegenPeriod and bandAids, keep what the Player already
// holds.
void setStartValues(GameState& s) {
    Player& p = s.player;
    p.missileSkill = 0;
    p.ammo = 0;
    p.mood = 0;
    p.maxIq = 0;
    p.dexterity = 0;
    p.strength = 0;
    p.bottles = 0;
    p.iqRegenPeriod = 10;
    p.turn = 0;
    p.maxHealth = 0;
    s.message.clear();
    p.level = 1;
    p.points = 0;
    p.levelFactor = 3;
    p.banjos = 0;
}

void applyRace(Game& g, int choice) {
    Player& p = g.state.player;
    switch (choice) {
        case 1: applyElf(g, p); break;
        case 2: applyHuman(g, p); break;
        case 3: applyHobbit(g, p); break;
        case 4: applyGnome(g, p); break;
        case 5: applyDwarf(g, p); break;
        case 6: applyGoblin(g, p); break;
        // Any number outside 1 to 6 ends up here, so the choice is not checked for range.
        default: applyTroll(g, p); break;
    }
}

void applyProfession(Game& g, int choice) {
    Player& p = g.state.player;
    switch (choice) {
        case 1: applyFighter(g, p); break;
        case 2: applyMage(g, p); break;
        case 3: applyBarbarian(g, p); break;
        case 4: applyThief(g, p); break;
        case 5: applyPriest(g, p); break;
        case 6: applyDruid(g, p); break;
        case 7: applyBard(g, p); break;
        case 8: applyNinja(g, p); break;
        // Takes every number outside 1 to 8, not just 9.
        default: applyFarmer(g, p); break;
    }
}

// Leaves IQ within 1 to 20, strength 3 to 20, dexterity 2 to 20 and health 4 to 20. levelFactor
// gets only a floor of 1, so a troll barbarian keeps 8 + 2 = 10.
void clampAttributes(Player& p) {
    if (p.levelFactor < 1) p.levelFactor = 1;
    if (p.maxIq > 20) p.maxIq = 20;
    if (p.strength > 20) p.strength = 20;
    if (p.dexterity > 20) p.dexterity = 20;
    if (p.maxHealth > 20) p.maxHealth = 20;
    if (p.maxIq < 1) p.maxIq = 1;
    if (p.strength < 3) p.strength = 3;
    if (p.dexterity < 2) p.dexterity = 2;
    if (p.maxHealth < 4) p.maxHealth = 4;
}

// Reads the missile skill, so it has to follow the profession that may raise it.
void addAmmoBonus(Game& g, Player& p) {
    // Both draws are made even with no missile skill: R(0) still steps.
    double bonus = g.R(p.missileSkill) + 1;
    const double roll = g.R(20);
    // The skill draw multiplies the second roll: draws of 1 and 10 give 10 * 2 + 1 = 21 missiles.
    // A second roll of 0 still gives one.
    bonus = roll * bonus + 1;
    p.ammo = p.ammo + bonus;
}

}  // namespace game
