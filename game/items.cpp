// The player's quiet actions: the mood screen, yoga, picking an item off the
// pile, and the use menu with the items it applies (band-aid, duct tape, the
// two toys, the bottle and the banjo).
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>

#include "game.hpp"

namespace game {

namespace {

struct Mood {
    std::string_view word;
    double color;
};

// Indexed by mood + 3. The words are padded to 14 places, the last to 15.
constexpr std::array<Mood, 7> kMoods{{
    {"Kauhuissaan   ", 11},
    {"Pelokas       ", 3},
    {"Varovainen    ", 9},
    {"Normaali      ", 1},
    {"Vihainen      ", 9},
    {"Hyvin vihainen", 3},
    {"Raivoisa       ", 11},
}};

// The mood's entry, or none for a mood outside -3..3.
std::optional<Mood> moodOf(double mood) {
    // Checked before the cast, so that the index stays inside the table: -3 gives 0, 0 gives 3 and
    // 3 gives 6.
    if (mood < -3 || mood > 3) return std::nullopt;
    return kMoods[static_cast<std::size_t>(mood + 3)];
}

std::string_view weaponName(Race race) {
    switch (race) {
        case Race::hiisi:
        case Race::kaapio: return "Jalkajousi";
        case Race::peikko:
        case Race::maahinen:
        case Race::hobitti: return "Linko";
        default: return "Jousi";
    }
}

// One line of the use menu: shown while its count is above 0; the count is
// printed at its own column where the line has one.
struct MenuLine {
    std::string_view label;
    double count;
    std::optional<int> countColumn;
};

void drawUseMenu(Game& g) {
    const Player& p = g.state.player;
    con::Console& c = g.con;
    // A count's column is 35, where the labels start, plus the length of the Finnish label:
    // "[L]aastaria:" has 12 characters, so its count goes to 47. The weapon line appears when
    // missileSkill is above 0 and has no key of its own.
    const std::array<MenuLine, 8> lines{{
        {"[L]aastaria:", p.bandAids, 47},
        {"[J]esse-teippi:", p.ductTape, 50},
        {"[T]ulilelu:", p.fireToys, 46},
        {"[S]alamalelu:", p.lightningToys, 48},
        {"[P]ullo:", p.bottles, 43},
        {"[B]anjo:", p.banjos, std::nullopt},
        {weaponName(p.race), p.missileSkill, std::nullopt},
        {"[A]mmuksia:", p.ammo, 46},
    }};
    c.setColor(14);
    double listRow = 1;
    for (const MenuLine& line : lines) {
        c.locate(listRow, 35);
        // Skipping before listRow moves on leaves no gaps: with only bottles and ammo above 0,
        // they take rows 1 and 2, and the [Z] line takes row 3.
        if (line.count <= 0) continue;
        c.printText(g.text(line.label));
        if (line.countColumn) {
            c.locate(listRow, *line.countColumn);
            c.printNumber(line.count);
        }
        listRow = listRow + 1;
    }
    c.locate(listRow, 35);
    c.printText(g.text("[Z]ei mitaan"));
    c.locate(listRow + 1, 30);
    c.printText(g.text("mika esine saa kayttoa?"));
}

bool isKey(const std::string& key, char lower, char upper) {
    return key.size() == 1 && (key[0] == lower || key[0] == upper);
}

// The key of an item that is not carried.
bool namesMissingItem(const std::string& k, const Player& p) {
    // useMenu asks this before it touches a count, so the item branches can subtract 1 without a
    // test of their own. A key that names none of these items, such as z, gives false.
    return (isKey(k, 't', 'T') && p.fireToys < 1) || (isKey(k, 's', 'S') && p.lightningToys < 1) ||
           (isKey(k, 'j', 'J') && p.ductTape < 1) || (isKey(k, 'l', 'L') && p.bandAids < 1) ||
           (isKey(k, 'p', 'P') && p.bottles < 1) || (isKey(k, 'b', 'B') && p.banjos < 1);
}

void lowerPeriod(float& period) {
    // The period stops at 1: 10 becomes 9, while 1 drops to 0 and is put back to 1.
    period = period - 1.0;
    if (period < 1) period = 1;
}

}  // namespace

Phase moodScreen(Game& g) {
    GameState& s = g.state;
    Player& p = s.player;
    for (;;) {
        // A mood pushed one past the ends has no colour: the last one stays.
        if (const std::optional<Mood> shown = moodOf(p.mood)) g.con.setColor(shown->color);
        g.con.locate(15, 1);
        if (p.mood < -3) p.mood = -3;
        if (p.mood > 3) p.mood = 3;
        g.con.printText(g.text(kMoods[static_cast<std::size_t>(p.mood + 3)].word));
        g.con.locate(16, 1);
        g.con.printText(g.text("[-+Z]"));
        // + and - break out to a redraw, which clamps the mood before the next key is read, so
        // leaving with z keeps it within -3..3. Other keys are read past without a redraw.
        for (;;) {
            s.key = g.con.readKey();
            if (s.key == "Z" || s.key == "z") return Phase::turnStart;
            if (s.key == "+") {
                p.mood = p.mood + 1.0;
                break;
            }
            if (s.key == "-") {
                p.mood = p.mood - 1.0;
                break;
            }
        }
    }
}

Phase yoga(Game& g) {
    Player& p = g.state.player;
    g.state.message = g.text("Joogaat");
    // For a whole iq above 0, calm runs from 0 to 19 and restless from 0 to iq - 1, so yoga works
    // best when iq is low, and a tie fails. At iq 1 restless is 0 and a calm of 1 or more
    // succeeds, yet the gain can still be 0.
    const double calm = g.R(20);
    const double restless = g.R(p.iq);
    if (calm > restless) {
        const double gain = g.R(2);
        p.iq = gain + p.iq;
    }
    return Phase::monsterPhase;
}

// Relies on commandRead, which sends the player here only when standing on a pile whose size is
// above 0. The pile is just a count: which item comes off it is rolled now.
Phase pickUp(Game& g) {
    Player& p = g.state.player;
    Room& room = g.state.room;
    room.pileSize = room.pileSize - 1.0;
    // Of the 11 results, 5 to 10 each name one kind of item, and 0 to 4 fall through to the
    // band-aid.
    const double itemRoll = g.R(11);
    if (itemRoll == 10) {
        p.missileSkill = p.missileSkill + 1.0;
    } else if (itemRoll == 9) {
        p.bottles = p.bottles + 1.0;
    } else if (itemRoll == 8) {
        p.lightningToys = p.lightningToys + 1.0;
    } else if (itemRoll == 7) {
        p.fireToys = p.fireToys + 1.0;
    } else if (itemRoll == 6) {
        p.ductTape = p.ductTape + 1.0;
    } else if (itemRoll == 5) {
        const double found = g.R(20);
        // The + 1 makes a find worth 1 to 20 instead of 0 to 19.
        p.ammo = found + p.ammo + 1;
    } else {
        p.bandAids = p.bandAids + 1.0;
    }
    return Phase::turnStart;
}

Phase useMenu(Game& g) {
    GameState& s = g.state;
    Player& p = s.player;
    if (!inRoomInterior(p)) {
        s.message = g.text("Ei tilaa");
        return Phase::turnStart;
    }
    drawUseMenu(g);
    s.key = g.con.readKey();
    const std::string& k = s.key;
    if (isKey(k, 'a', 'A')) return Phase::shoot;
    // Naming an item that is not carried goes back to turnStart, without the monster phase that z
    // or an unknown key leads to at the end.
    if (namesMissingItem(k, p)) return Phase::turnStart;
    if (isKey(k, 'b', 'B')) return Phase::banjoPlay;
    if (isKey(k, 'l', 'L')) {
        p.bandAids = p.bandAids - 1.0;
        // Not capped here: the next turn start cuts it back to the maximum.
        p.health = p.health + 1.0;
        return Phase::monsterPhase;
    }
    if (isKey(k, 'j', 'J')) {
        p.ductTape = p.ductTape - 1.0;
        p.health = p.maxHealth;
        return Phase::monsterPhase;
    }
    // The toys lend the iq their spell takes back.
    if (isKey(k, 't', 'T')) {
        p.fireToys = p.fireToys - 1.0;
        p.iq = p.iq + 5.0;
        return Phase::fireBurst;
    }
    if (isKey(k, 's', 'S')) {
        p.lightningToys = p.lightningToys - 1.0;
        p.iq = p.iq + 4.0;
        return Phase::lightningBolt;
    }
    if (isKey(k, 'p', 'P')) return Phase::bottleDrink;
    return Phase::monsterPhase;
}

// Takes the bottle without a check, as useMenu has already made sure there is one. The roll runs
// from 1 to 20: 14 to 20 have one effect each, 8 to 13 are strong drink and 1 to 7 are water.
Phase bottleDrink(Game& g) {
    GameState& s = g.state;
    Player& p = s.player;
    p.bottles = p.bottles - 1.0;
    const double bottleResult = g.R(20) + 1;
    if (bottleResult == 20) {
        lowerPeriod(p.iqRegenPeriod);
        lowerPeriod(p.healthRegenPeriod);
        s.message = g.text(" Pullossa oli outoa litkua ");
    } else if (bottleResult == 19) {
        p.maxIq = p.maxIq + 1.0;
        s.message = g.text(" viisautesi kasvaa ");
    } else if (bottleResult == 18) {
        p.strength = p.strength + 1.0;
        s.message = g.text(" Tunnet voimiesi kasvavan ");
    } else if (bottleResult == 17) {
        p.dexterity = p.dexterity + 1.0;
        s.message = g.text(" notkistut ");
    } else if (bottleResult == 16) {
        p.maxHealth = p.maxHealth + 1.0;
        s.message = g.text(" kuntosi kohenee ");
    } else if (bottleResult == 15) {
        // The level-up adds the 1 back to the factor.
        p.levelFactor = p.levelFactor - 1.0;
        return Phase::levelUp;
    } else if (bottleResult == 14) {
        p.health = p.maxHealth;
        s.message = g.text(" Se oli virkistavaa ");
    } else if (bottleResult >= 8) {
        // A whole iq above 0 keeps at least 1: from 10 the draw takes 0 to 9.
        const double dizziness = g.R(p.iq);
        p.iq = p.iq - dizziness;
        const double r = con::nextRandom(g.rng);
        // With the + 1 inside the floor, a positive score loses at least one point: 100 points and
        // r = 0.5 lose 51 and leave 49.
        p.points = p.points - std::floor(r * p.points + 1);
        s.message = g.text(" Olipa vahvaa viinaa ");
    } else {
        s.message = g.text(" Pullossa oli vetta ");
    }
    return Phase::monsterPhase;
}

Phase banjoPlay(Game& g) {
    GameState& s = g.state;
    const Player& p = s.player;
    const double r = con::nextRandom(g.rng);
    // With r = 0.5, dexterity 10 and 2 banjos the score is 5 + 1 + 2 = 8, which beats a difficulty
    // of 7 but not one of 8. Playing uses up no banjo.
    const double banjoScore = std::floor(r * p.dexterity) + 1 + p.banjos;
    const double first = g.R(6);
    const double second = g.R(6);
    const double third = g.R(6);
    // Three draws of 0 to 5 plus 3 act as three dice: 3 to 18, with the middle sums likeliest.
    const double banjoDifficulty = first + second + third + 3;
    s.message = g.text(" soitat banjoa ");
    // Good playing returns to turnStart and so skips the monster phase; a tie counts as playing
    // badly.
    if (banjoScore > banjoDifficulty) {
        s.message += g.text("ja hyvin...");
        return Phase::turnStart;
    }
    s.message += g.text("ja huonosti...");
    return Phase::monsterPhase;
}

}  // namespace game
