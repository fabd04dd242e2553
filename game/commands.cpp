// The player's side of a turn: reading a command key, the four moves with
// their door and wall rules, door crossings, and pushing the player back off
// a wall square or a living monster after the monster phase.
#include <string>

#include "console/keys.hpp"
#include "game.hpp"
#include "help.hpp"

namespace game {

namespace {

bool isUpKey(const std::string& k) { return k == "8" || k == con::keys::up; }
bool isDownKey(const std::string& k) { return k == "2" || k == con::keys::down; }
bool isLeftKey(const std::string& k) { return k == "4" || k == con::keys::left; }
bool isRightKey(const std::string& k) { return k == "6" || k == con::keys::right; }

// A frame square other than the four doors.
bool onFrameWall(const Player& p) {
    return (p.row < 2 && p.col < 11) || (p.row < 2 && p.col > 11) ||
           (p.row > 8 && p.col < 11) || (p.row > 8 && p.col > 11) ||
           (p.col < 2 && p.row < 5) || (p.col < 2 && p.row > 5) ||
           (p.col > 20 && p.row > 5) || (p.col > 20 && p.row < 5);
}

// Whether `move` from the player's square would be pulled back by its own
// wall line onto that very square.
bool moveReturnsToSameSquare(Phase move, const Player& p) {
    switch (move) {
        case Phase::moveUp: return p.row == 2 && p.col != 11;
        case Phase::moveDown: return p.row == 8 && p.col != 11;
        case Phase::moveLeft: return p.col == 2 && p.row != 5;
        case Phase::moveRight: return p.col == 20 && p.row != 5;
        default: return false;
    }
}

}  // namespace

Phase commandRead(Game& g) {
    GameState& s = g.state;
    const std::string keyBefore = s.key;
    s.key = g.con.readKey();
    const std::string& k = s.key;
    const Player& p = s.player;
    const Room& room = s.room;
    if (k == "a" || k == "A") return Phase::shoot;
    if (k == con::keys::esc) return Phase::quit;
    if (k == "5" || k == ".") return Phase::monsterPhase;
    if (k == "s" || k == "S" || k == "z" || k == "Z") return Phase::spellMenu;
    if (isUpKey(k)) return Phase::moveUp;
    if (isLeftKey(k)) return Phase::moveLeft;
    if (isRightKey(k)) return Phase::moveRight;
    if (isDownKey(k)) return Phase::moveDown;
    if (k == "u" || k == "U") return Phase::useMenu;
    if (k == "k" || k == "K") return Phase::spinKick;
    if (k == "," && room.pileSize > 0 && p.row == room.pileRow && p.col == room.pileCol) return Phase::pickUp;
    if (k == "j" || k == "J") return Phase::yoga;
    if (k == "t" || k == "T") return Phase::moodScreen;
    // The help is no command: the key read before it stays the last key.
    if (isHelpKey(k)) {
        s.key = keyBefore;
        showHelp(g);
        return Phase::commandRead;
    }
    // Any other key costs no turn: a low beep, and the next key is read.
    g.con.tone(44, 1);
    return Phase::commandRead;
}

Phase moveUp(Game& g) {
    Player& p = g.state.player;
    p.row = p.row - 1.0;
    if (p.col == 11 && p.row < 1) return Phase::roomChange;
    if (p.col == 11 && p.row < 2) return Phase::turnStart;
    if (p.row < 2) p.row = 2;
    return Phase::monsterPhase;
}

Phase moveDown(Game& g) {
    Player& p = g.state.player;
    p.row = p.row + 1.0;
    if (p.col == 11 && p.row > 9) return Phase::roomChange;
    if (p.col == 11 && p.row > 8) return Phase::turnStart;
    if (p.row > 8) p.row = 8;
    return Phase::monsterPhase;
}

Phase moveLeft(Game& g) {
    Player& p = g.state.player;
    p.col = p.col - 1.0;
    if (p.row == 5 && p.col < 1) return Phase::roomChange;
    if (p.row == 5 && p.col < 2) return Phase::turnStart;
    if (p.col < 2) p.col = 2;
    return Phase::monsterPhase;
}

Phase moveRight(Game& g) {
    Player& p = g.state.player;
    p.col = p.col + 1.0;
    if (p.row == 5 && p.col > 21) return Phase::roomChange;
    if (p.row == 5 && p.col > 20) return Phase::turnStart;
    if (p.col > 20) p.col = 20;
    return Phase::monsterPhase;
}

Phase roomChange(Game& g) {
    Player& p = g.state.player;
    World& w = g.state.world;
    g.state.message = "Astut uuteen huoneeseen";
    if (p.row < 1) {
        w.roomRow = w.roomRow - 1.0;
        p.row = 9;
    }
    if (p.col > 20) {
        w.roomCol = w.roomCol + 1.0;
        p.col = 1;
    }
    if (p.col < 1) {
        w.roomCol = w.roomCol - 1.0;
        p.col = 21;
    }
    if (p.row > 9) {
        w.roomRow = w.roomRow + 1.0;
        p.row = 1;
    }
    if (w.roomRow > 10) w.roomRow = 1;
    if (w.roomRow < 1) w.roomRow = 10;
    if (w.roomCol > 10) w.roomCol = 1;
    if (w.roomCol < 1) w.roomCol = 10;
    return Phase::roomEntry;
}

Phase squareCheck(Game& g) {
    const Player& p = g.state.player;
    if (onFrameWall(p)) return Phase::bumpBack;
    for (const MonsterSlot& m : g.state.room.monsters) {
        if (isAlive(m) && m.row == p.row && m.col == p.col) return Phase::bumpBack;
    }
    return Phase::turnStart;
}

Phase bumpBack(Game& g) {
    const std::string& k = g.state.key;
    Phase back = Phase::turnStart;
    if (isUpKey(k)) back = Phase::moveDown;
    else if (isLeftKey(k)) back = Phase::moveRight;
    else if (isRightKey(k)) back = Phase::moveLeft;
    else if (isDownKey(k)) back = Phase::moveUp;
    // On a wall square from which the move back would end where it began,
    // squareCheck would push the player back again and again without end.
    const Player& p = g.state.player;
    if (onFrameWall(p) && moveReturnsToSameSquare(back, p)) return Phase::turnStart;
    return back;
}

}  // namespace game
