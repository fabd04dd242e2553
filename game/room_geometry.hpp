// Where the room stands on the screen and in the world: the frame, the floor
// inside it, the doors in the middle of each wall, the goal star, the start
// room and the size of the wrapping world. Screen squares are (row, column)
// from 1.
#pragma once

#include <array>

namespace game {

struct Square {
    int row;
    int col;
};

struct Area {
    int top;
    int left;
    int bottom;
    int right;
};

inline constexpr Area kRoomFrame{1, 1, 9, 21};
// The floor, one square inside the frame.
inline constexpr Area kRoomInterior{2, 2, 8, 20};
// The doors of the top and bottom walls stand in this column, those of the
// left and right walls in this row.
inline constexpr int kDoorCol = 11;
inline constexpr int kDoorRow = 5;
inline constexpr std::array<Square, 4> kDoorSquares{{
    {kRoomFrame.top, kDoorCol},
    {kRoomFrame.bottom, kDoorCol},
    {kDoorRow, kRoomFrame.left},
    {kDoorRow, kRoomFrame.right},
}};
inline constexpr Square kGoalStar{4, 4};

// The world is kWorldRooms by kWorldRooms rooms, numbered from 1, and wraps.
inline constexpr int kWorldRooms = 10;
inline constexpr Square kStartRoom{1, 1};

}  // namespace game
