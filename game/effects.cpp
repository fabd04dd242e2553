// The two area effects that spells and monsters share: the lightning bolt,
// which flies square by square and bounces off the walls, and the earthquake,
// which hurts every monster slot and the player at once.
#include <cmath>
#include <string>

#include "game.hpp"

namespace game {

namespace {

// The bolt's line drawn as the steps lean.
std::string boltGlyph(const Bolt& b) {
    std::string glyph = "\\";
    if (b.rowStep == 0) glyph = "-";
    if (b.colStep == 0) glyph = "I";
    if ((b.rowStep == 1 && b.colStep == -1) || (b.rowStep == -1 && b.colStep == 1)) glyph = "/";
    return glyph;
}

// One square of flight: sound, move, draw, bounce, burn.
void boltStep(Game& g) {
    GameState& s = g.state;
    Bolt& b = s.bolt;
    Player& p = s.player;

    b.range = b.range - 1.0;
    double distance = std::abs(double(b.row) - p.row) + std::abs(double(b.col) - p.col);
    double pitch = 66 - std::floor(distance / 2);
    if (pitch < 37) pitch = 37;
    g.con.tone(pitch, 1);

    b.row = b.row + b.rowStep;
    b.col = b.col + b.colStep;
    g.con.locate(b.row, b.col);
    g.con.setColor(14, 0);
    g.con.printText(boltGlyph(b));
    g.con.locate(b.row, b.col);
    g.con.setColor(14);

    // A bolt on the frame spends a second move there before it comes back.
    const Area& floor = kRoomInterior;
    if (b.row < floor.top || b.row > floor.bottom) b.rowStep = -b.rowStep;
    if (b.col > floor.right || b.col < floor.left || b.row > floor.bottom || b.row < floor.top) {
        b.range = b.range - 1.0;
        g.con.printText("#");
    }
    if (b.col > floor.right || b.col < floor.left) b.colStep = -b.colStep;

    if (b.col == p.col && b.row == p.row) p.health = p.health - g.R(15);
    for (MonsterSlot& m : s.room.monsters) {
        if (m.col == b.col && m.row == b.row) m.health = m.health - g.R(15);
    }
    s.message = g.text("salama sinkoilee");
}

}  // namespace

Phase boltFlight(Game& g) {
    while (g.state.bolt.range >= 1) boltStep(g);
    return Phase::turnStart;
}

Phase earthquake(Game& g) {
    GameState& s = g.state;
    Player& p = s.player;
    p.iq = p.iq - 20.0;
    for (MonsterSlot& m : s.room.monsters) {
        double quake = g.R(30);
        m.health = m.health - quake - 1;
    }
    double quake = g.R(30);
    p.health = p.health - quake - 1;
    s.message = g.text("Maanjaristys!!!");
    g.con.tone(37, p.level);
    return Phase::turnStart;
}

}  // namespace game
