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
    const Area& floor = kRoomInterior;
    return (p.row < floor.top && p.col < kDoorCol) || (p.row < floor.top && p.col > kDoorCol) ||
           (p.row > floor.bottom && p.col < kDoorCol) || (p.row > floor.bottom && p.col > kDoorCol) ||
           (p.col < floor.left && p.row < kDoorRow) || (p.col < floor.left && p.row > kDoorRow) ||
           (p.col > floor.right && p.row > kDoorRow) || (p.col > floor.right && p.row < kDoorRow);
}

// One move: a step of one square along a line, the door of that line's wall
// (on the line `across` == `door`), the floor's last square and the frame's
// square beyond it in the direction of the step.
struct Move {
    float Player::*along;
    float Player::*across;
    double step;
    int door;
    int floorEdge;
    int frameEdge;
};

constexpr Move kUp{&Player::row, &Player::col, -1.0, kDoorCol, kRoomInterior.top, kRoomFrame.top};
constexpr Move kDown{&Player::row, &Player::col, 1.0, kDoorCol, kRoomInterior.bottom, kRoomFrame.bottom};
constexpr Move kLeft{&Player::col, &Player::row, -1.0, kDoorRow, kRoomInterior.left, kRoomFrame.left};
constexpr Move kRight{&Player::col, &Player::row, 1.0, kDoorRow, kRoomInterior.right, kRoomFrame.right};

// Whether `value` lies past `edge` in the direction of the move.
bool past(const Move& m, double value, int edge) { return m.step < 0 ? value < edge : value > edge; }

// Through the door into the next room, onto the door square (the turn ends
// there), or a step on the floor held at its edge.
Phase move(Game& g, const Move& m) {
    Player& p = g.state.player;
    p.*m.along = p.*m.along + m.step;
    const bool atDoor = p.*m.across == m.door;
    if (atDoor && past(m, p.*m.along, m.frameEdge)) return Phase::roomChange;
    if (atDoor && past(m, p.*m.along, m.floorEdge)) return Phase::turnStart;
    if (past(m, p.*m.along, m.floorEdge)) p.*m.along = m.floorEdge;
    return Phase::monsterPhase;
}

const Move* moveOf(Phase phase) {
    switch (phase) {
        case Phase::moveUp: return &kUp;
        case Phase::moveDown: return &kDown;
        case Phase::moveLeft: return &kLeft;
        case Phase::moveRight: return &kRight;
        default: return nullptr;
    }
}

// Whether `move` from the player's square would be pulled back by its own
// wall line onto that very square.
bool moveReturnsToSameSquare(Phase move, const Player& p) {
    const Move* m = moveOf(move);
    return m && p.*m->along == m->floorEdge && p.*m->across != m->door;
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

Phase moveUp(Game& g) { return move(g, kUp); }
Phase moveDown(Game& g) { return move(g, kDown); }
Phase moveLeft(Game& g) { return move(g, kLeft); }
Phase moveRight(Game& g) { return move(g, kRight); }

Phase roomChange(Game& g) {
    Player& p = g.state.player;
    World& w = g.state.world;
    g.state.message = g.text("Astut uuteen huoneeseen");
    if (p.row < kRoomFrame.top) {
        w.roomRow = w.roomRow - 1.0;
        p.row = kRoomFrame.bottom;
    }
    if (p.col > kRoomInterior.right) {
        w.roomCol = w.roomCol + 1.0;
        p.col = kRoomFrame.left;
    }
    if (p.col < kRoomFrame.left) {
        w.roomCol = w.roomCol - 1.0;
        p.col = kRoomFrame.right;
    }
    if (p.row > kRoomFrame.bottom) {
        w.roomRow = w.roomRow + 1.0;
        p.row = kRoomFrame.top;
    }
    if (w.roomRow > kWorldRooms) w.roomRow = 1;
    if (w.roomRow < 1) w.roomRow = kWorldRooms;
    if (w.roomCol > kWorldRooms) w.roomCol = 1;
    if (w.roomCol < 1) w.roomCol = kWorldRooms;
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
