// Character creation as the player sees it: the title and banner, the name
// prompt, the race and profession menus. What each choice rolls is in
// character_rolls.cpp.
#include <string>

#include "character_rolls.hpp"
#include "creation.hpp"
#include "game.hpp"

namespace game {

namespace {

constexpr const char* kRaceMenu[] = {
    "1=haltija", "2=ihminen", "3=hobitti", "4=maahinen", "5=kaapio", "6=hiisi", "7=peikko",
};

// The place in the list must match the number in the text, since only the typed digit reaches
// applyProfession. A hex escape takes in every hex digit after it, so \xE4 is safe only as the
// last character of its literal.
constexpr const char* kProfessionMenu[] = {
    "1=taistelija", "2=maagi", "3=barbaari", "4=varas", "5=pappi",
    "6=druidi", "7=bardi", "8=ninja", "9=maanviljelij\xE4",
};

// A key "1" to "max" as its number, or 0 for any other key.
int menuChoice(const std::string& key, int max) {
    // The size test turns away extended keys, which are two bytes. With max 7, "7" gives 7 and "8"
    // gives 0; max can be at most 9, as one digit is read.
    if (key.size() != 1 || key[0] < '1' || key[0] > '0' + max) return 0;
    return key[0] - '0';
}

int readMenuChoice(Game& g, int max) {
    for (;;) {
        if (const int choice = menuChoice(g.con.readKey(), max)) return choice;
    }
}

// The nine letters fill columns 2 to 10 between the stars at 1 and 11; the ten below fill 1 to 10,
// with the "$" at 11.
void showBanner(Game& g) {
    con::Console& c = g.con;
    c.setColor(4);
    c.locate(1, 2);
    c.printText(g.text("ZANDOVIKS"));
    c.setColor(20);
    c.locate(1, 1);
    c.printText("*");
    c.locate(1, 11);
    c.printText("*");
    c.setColor(4);
    c.locate(2, 1);
    c.printText(g.text("production"));
    c.locate(2, 11);
    c.setColor(14, 0);
    c.printText("$");
}

void showPlayPrompt(Game& g) {
    con::Console& c = g.con;
    c.locate(5, 1);
    c.setColor(4, 2);
    c.printText("1");
    c.setColor(2, 0);
    c.locate(5, 2);
    c.printText("=");
    c.setColor(14, 0);
    c.locate(5, 3);
    c.printText(g.text("Pelaa"));
}

}  // namespace

Phase characterCreation(Game& g) {
    con::Console& c = g.con;
    Player& p = g.state.player;

    con::seedFromClock(g.rng, con::secondsSinceMidnight(c.timeOfDay()));
    c.clearScreen();
    c.printText(g.text(kTitleLine));
    c.printText(g.text("beta 6"));
    c.tone(0, 24);
    c.clearScreen();
    showBanner(g);
    showPlayPrompt(g);
    c.setColor(15);
    // Every other key is read and dropped.
    while (c.readKey() != "1") {
    }

    c.clearScreen();
    p.name = c.inputLine(g.text("NIMI:"));
    setStartValues(g.state);
    // Set after the start values so these figures replace them; the race, profession and clamps
    // below still apply to this character.
    if (p.name == kTestCharacterName) {
        p.level = 66;
        p.maxIq = 20;
        p.strength = 20;
        p.dexterity = 20;
        p.maxHealth = 20;
    }

    c.clearScreen();
    c.setColor(4);
    c.printText(g.text("Rotu"));
    for (const char* line : kRaceMenu) c.printText(g.text(line));
    p.healthRegenPeriod = 10;
    applyRace(g, readMenuChoice(g, 7));
    p.glyphBackground = 0;
    p.fireToys = 0;
    p.lightningToys = 0;
    p.bandAids = 0;
    p.ductTape = 0;

    c.clearScreen();
    c.setColor(7);
    c.printText(g.text("Ammattisi"));
    for (const char* line : kProfessionMenu) c.printText(g.text(line));
    applyProfession(g, readMenuChoice(g, 9));

    clampAttributes(p);
    addAmmoBonus(g, p);
    // Filled last, so that neither starts above its clamped maximum.
    p.iq = p.maxIq;
    p.health = p.maxHealth;
    return Phase::worldSetup;
}

}  // namespace game
