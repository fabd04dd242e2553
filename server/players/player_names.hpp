// The rules for a player's name: 3 to 20 characters, ASCII letters and
// digits, with "-" and "_" inside. Two names that differ only by case are
// the same name: each is kept under its key, the name in lowercase.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace server {

inline constexpr std::size_t kShortestName = 3;
inline constexpr std::size_t kLongestName = 20;
inline constexpr std::size_t kShortestPassword = 8;
inline constexpr std::size_t kLongestPassword = 256;

// Why the name cannot be taken; nothing when it can.
std::optional<std::string> nameProblem(std::string_view name);
std::optional<std::string> passwordProblem(std::string_view password);
std::string nameKey(std::string_view name);

}  // namespace server
