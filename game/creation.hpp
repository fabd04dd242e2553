// The title line shown for a moment when the game starts: the game's name,
// its maker and the year, exactly 31 bytes.
#pragma once

#include <string_view>

namespace game {

inline constexpr std::string_view kTitleLine = "VIMBA by ZANDOVIKS (c) 1996    ";
static_assert(kTitleLine.size() == 31);

// The name for trying the game out: a character of this name starts at level
// 66 with every figure at 20.
inline constexpr std::string_view kTestCharacterName = "QZX";

}  // namespace game
