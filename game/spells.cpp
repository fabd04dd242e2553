// The player's magic: the spell menu with its casting roll and gate, the
// failed cast, and the spell effects with their direction prompts. The bolt's
// flight and the earthquake live with the other shared area effects.
#include <array>
#include <cmath>
#include <span>
#include <string>

#include "game.hpp"

namespace game {

namespace {

// One row of the menu with its conditions. The limits are exclusive: a levelAbove of 6 opens the
// spell at level 7, and an iqAbove of 3 refuses a player with exactly 3 iq.
struct Spell {
    const char* menuRow;
    double shownAbove;  // the menu row needs a level above this
    bool testsLevel;    // spell 1 is open at every level
    double levelAbove;
    double iqAbove;
    Phase effect;
};

// Indexed by spell number; row 0 only cancels.
constexpr std::array<Spell, 10> kSpells{{
    {" 0=spellinperunta 0IQP", 0, false, 0, 0, Phase::turnStart},
    {" 1=AfinoKeenoff   1IQP", 0, false, 0, 0, Phase::heal},
    {" 2=Sivujenga      2IQP", 1, true, 1, 1, Phase::aimedFire},
    {" 3=QWESA          4IQP", 6, true, 6, 3, Phase::lightningBolt},
    {" 4=@/%&#          5IQP", 13, true, 13, 4, Phase::fireBurst},
    {" 5=(a+b)=a+b      6IQP", 16, true, 16, 5, Phase::pileGrowth},
    {" 6=YLVA           8IQP", 19, true, 19, 7, Phase::teleport},
    {" 7=ALPO           8IQP", 19, true, 19, 7, Phase::fullHeal},
    {" 8=IIK            8IQP", 19, true, 19, 7, Phase::strike},
    {" 9=Micro$oft     20IQP", 19, true, 19, 19, Phase::earthquake},
}};

// 0 is left out because spellMenu returns on that key before the gate. Each number stands here
// once, so at most one entry can match and the order does not change the result.
constexpr std::array<int, 9> kGateOrder{9, 8, 7, 6, 5, 4, 3, 1, 2};

// Steps are in screen squares, with rows growing downward, so 8 is a row step of -1.
struct Direction {
    char key;
    float rowStep;
    float colStep;
};

// The four straight directions come first: the strike knows only those.
constexpr std::array<Direction, 8> kDirections{{
    {'8', -1, 0},
    {'2', 1, 0},
    {'4', 0, -1},
    {'6', 0, 1},
    {'9', -1, 1},
    {'7', -1, -1},
    {'3', 1, 1},
    {'1', 1, -1},
}};

// Keys of any length but one, the empty one included, give nullptr. The result points into the
// table passed in, which must outlive it; kDirections does.
const Direction* directionOf(const std::string& key, std::span<const Direction> among) {
    if (key.size() != 1) return nullptr;
    for (const Direction& d : among) {
        if (d.key == key[0]) return &d;
    }
    return nullptr;
}

// The chosen digit stays in `key` for the rest of the turn; 0 for any other key.
double spellNumberOf(const std::string& key) {
    if (key.size() == 1 && key[0] >= '1' && key[0] <= '9') return key[0] - '0';
    return 0;
}

// Row k has its own screen line k + 1, shown or not, so the lines do not close up: at level 5 only
// 0, 1 and 2 are printed.
void drawMenu(Game& g) {
    const Player& p = g.state.player;
    g.con.setColor(3);
    for (int k = 0; k <= 9; ++k) {
        g.con.locate(k + 1, 30);
        if (p.level > kSpells[k].shownAbove) g.con.printText(g.text(kSpells[k].menuRow));
    }
}

bool passesGate(const Player& p, int spell) {
    const Spell& s = kSpells[spell];
    return (!s.testsLevel || p.level > s.levelAbove) && p.iq > s.iqAbove;
}

bool onSquare(const MonsterSlot& m, float row, float col) { return m.col == col && m.row == row; }

}  // namespace

Phase spellMenu(Game& g) {
    GameState& s = g.state;
    Player& p = s.player;
    if (!inRoomInterior(p)) {
        s.message = g.text("Ei tilaa");
        return Phase::turnStart;
    }
    drawMenu(g);

    double spellNumber = 0;
    // Waits for a digit; 0 leaves before any roll or cost. A digit whose row was not shown is
    // accepted here and turned away by passesGate after the roll.
    while (spellNumber == 0) {
        s.key = g.con.readKey();
        if (s.key == "0") return Phase::turnStart;
        spellNumber = spellNumberOf(s.key);
    }

    const double die1 = g.R(6);
    const double die2 = g.R(6);
    const double die3 = g.R(6);
    // Higher spells are harder: draws of 2, 3 and 2 with spell 5 give 7 + 3 + 2 = 12.
    double spellDifficulty = die1 + die2 + die3 + 3 + std::floor(spellNumber / 2);
    if (p.profession == Profession::maagi) {
        // This extra draw is made for a mage alone, before the casting draw. Replays run these
        // phases on the recorded keys, so moving or dropping a draw shifts the numbers that follow
        // and changes recorded games.
        const double r = con::nextRandom(g.rng);
        spellDifficulty = std::floor(r * p.level / 4) + spellDifficulty;
    }
    const double r = con::nextRandom(g.rng);
    // A tie succeeds: level 4 with r = 0.5 gives 3, and with 9 iq that makes 12 against a
    // difficulty of 12.
    if (std::floor(r * p.level + 1) + p.iq < spellDifficulty) return Phase::castFailure;

    p.points = p.points + spellNumber;
    for (int spell : kGateOrder) {
        // The menu takes no iq; the effect phases below subtract their own cost.
        if (spell == spellNumber && passesGate(p, spell)) return kSpells[spell].effect;
    }
    // Not yet within reach: the menu again, the points kept.
    return Phase::spellMenu;
}

Phase castFailure(Game& g) {
    GameState& s = g.state;
    Player& p = s.player;
    s.message = g.text("Spellinheitto epaonnistui");
    const double r = con::nextRandom(g.rng);
    // The loss grows with the iq left and with the digit still in s.key: 10 iq, r = 0.5 and spell
    // 3 lose floor(5 + 3) = 8.
    p.iq = p.iq - std::floor(r * p.iq + spellNumberOf(s.key));
    if (p.iq < 1) p.iq = 0;
    return Phase::turnStart;
}

Phase heal(Game& g) {
    Player& p = g.state.player;
    p.iq = p.iq - 1.0;
    const double r = con::nextRandom(g.rng);
    p.health = std::floor(r * p.level + 1) + p.health;
    // Added before the cap, so the bonus cannot lift health past the maximum. Level 3 with r = 0.5
    // heals 2, or 5 for these two professions.
    if (p.profession == Profession::druidi || p.profession == Profession::pappi) p.health = p.health + p.level;
    if (p.health > p.maxHealth) p.health = p.maxHealth;
    g.state.message = g.text(" Parannat haavojasi ");
    return Phase::turnStart;
}

Phase aimedFire(Game& g) {
    GameState& s = g.state;
    Player& p = s.player;
    Room& room = s.room;
    p.iq = p.iq - 2.0;
    g.con.locate(15, 1);
    g.con.printText(g.text("suunta[82469731]"));
    float targetRow = p.row;
    float targetCol = p.col;

    // A mage above level 9 moves and feeds the campfire with every key read,
    // the keys that aim nowhere included.
    const Direction* direction = nullptr;
    while (direction == nullptr) {
        // Unlike the other direction prompts, this one overwrites the menu's digit in s.key.
        s.key = g.con.readKey();
        direction = directionOf(s.key, kDirections);
        if (direction != nullptr) {
            targetRow = targetRow + direction->rowStep;
            targetCol = targetCol + direction->colStep;
        }
        if (p.profession == Profession::maagi && p.level > 9) {
            room.fireRow = targetRow;
            room.fireCol = targetCol;
            const double r = con::nextRandom(g.rng);
            // Adds to the fuel already there: level 12 with r = 0.5 gives floor(1.5 + 0.5) = 2
            // more.
            room.fireFuel = std::floor(r * p.level / 4 + 0.5) + room.fireFuel;
        }
    }

    g.con.locate(targetRow, targetCol);
    // Drawn for a mage too, though colour 12 then replaces it, so this step uses one draw whatever
    // the profession.
    const double glyphColor = g.R(2) * 10 + 4;
    g.con.setColor(glyphColor);
    const bool mage = p.profession == Profession::maagi;
    if (mage) g.con.setColor(12);
    g.con.printText(mage ? "\x0F" : "*");

    for (MonsterSlot& m : room.monsters) {
        if (!onSquare(m, targetRow, targetCol)) continue;
        const double burn = g.R(p.level);
        m.health = m.health - burn + 1;
        s.message = g.text("paistat ") + g.text(m.name) + g.text("a");
    }
    g.con.tone(0, 20 + p.level);
    return Phase::turnStart;
}

Phase lightningBolt(Game& g) {
    GameState& s = g.state;
    Player& p = s.player;
    Bolt& b = s.bolt;
    p.iq = p.iq - 4.0;
    b.row = p.row;
    b.col = p.col;
    const double r = con::nextRandom(g.rng);
    // The mage's part below uses the iq left after the cost. Level 7, strength 12 and r = 0.5 give
    // 8 + 2 = 10; a mage with 20 iq left adds floor(5 + 7) = 12.
    b.range = (p.level + 1.0) + std::floor(r * p.strength / 6 + 1);
    if (p.profession == Profession::maagi) b.range = std::floor(p.iq / 4.0 + p.level) + b.range;
    g.con.locate(15, 1);
    g.con.printTextZone(g.text("suunta[82469731]"));

    // The menu's digit stays in `key`.
    const Direction* direction = nullptr;
    while (direction == nullptr) {
        const std::string directionKey = g.con.readKey();
        direction = directionOf(directionKey, kDirections);
    }
    // The bolt state is shared with the monster that shoots in monsterPhase, so position, step and
    // range must all be set before boltFlight, or a value from an earlier bolt would remain.
    b.rowStep = direction->rowStep;
    b.colStep = direction->colStep;
    return Phase::boltFlight;
}

Phase fireBurst(Game& g) {
    GameState& s = g.state;
    Player& p = s.player;
    p.iq = p.iq - 5.0;
    for (MonsterSlot& m : s.room.monsters) {
        if (!withinOneSquare(m, p)) continue;
        const double r = con::nextRandom(g.rng);
        // The hit is at least 1: level 14 with r = 0.5 takes 14 + 1 = 15.
        m.health = m.health - std::floor(r * p.level * 2) - 1;
        s.message = s.message + g.text(" paistat ") + g.text(m.name) + g.text("a");
    }
    const double ringColor = g.R(2) * 10 + 4;
    g.con.setColor(ringColor, 0);
    // Three stars below, three above and one at each side ring the player without printing over
    // the player's own square.
    g.con.locate(p.row + 1, p.col - 1);
    g.con.printText("***");
    g.con.locate(p.row - 1, p.col - 1);
    g.con.printText("***");
    g.con.locate(p.row, p.col - 1);
    g.con.printText("*");
    g.con.locate(p.row, p.col + 1);
    g.con.printText("*");
    g.con.tone(0, 20 + p.level);
    return Phase::monsterPhase;
}

Phase pileGrowth(Game& g) {
    Player& p = g.state.player;
    Room& room = g.state.room;
    p.iq = p.iq - 5.0;
    // A bard's pile grows by 2 in all, anyone else's by 1.
    if (p.profession == Profession::bardi) room.pileSize = room.pileSize + 1.0;
    room.pileSize = room.pileSize + 1.0;
    return Phase::monsterPhase;
}

Phase teleport(Game& g) {
    Player& p = g.state.player;
    p.iq = p.iq - 8.0;
    // 7 rows and 19 columns are the size of kRoomInterior, and 2 is its first row and column.
    p.row = g.R(7) + 2;
    p.col = g.R(19) + 2;
    g.state.message = g.text("Seisot eri paikassa");
    return Phase::turnStart;
}

Phase fullHeal(Game& g) {
    Player& p = g.state.player;
    p.iq = p.iq - 8.0;
    // Unlike heal and teleport, this spell leads straight to the monsters' phase, so they can
    // wound the player again at once.
    p.health = p.maxHealth;
    g.state.message = g.text("Olet taas kunnossa");
    return Phase::monsterPhase;
}

Phase strike(Game& g) {
    GameState& s = g.state;
    Player& p = s.player;
    p.iq = p.iq - 8.0;
    g.con.locate(15, 1);
    g.con.setColor(5, 0);
    g.con.printTextZone(g.text("suunta[8246]"));
    float targetRow = p.row;
    float targetCol = p.col;

    // Any key is taken; one that is no straight direction strikes the
    // player's own square. The menu's digit stays in `key`.
    const std::string directionKey = g.con.readKey();
    if (const Direction* d = directionOf(directionKey, std::span(kDirections).first(4))) {
        targetRow = targetRow + d->rowStep;
        targetCol = targetCol + d->colStep;
    }
    s.message = g.text(" NI ");
    for (MonsterSlot& m : s.room.monsters) {
        if (!onSquare(m, targetRow, targetCol)) continue;
        // Drawn only for a monster on the target square, so a miss uses no random number. A draw
        // of 2 at level 20 takes 40 health.
        const double blow = g.R(4);
        m.health = m.health - blow * p.level;
    }
    return Phase::monsterPhase;
}

}  // namespace game
