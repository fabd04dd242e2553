// The catalogue of the game's texts in English.
#pragma once

#include <span>

#include "console/language.hpp"

namespace game {

std::span<const con::Translation> englishTexts();

}  // namespace game
