/*
 * Checks the name or password a player asks for, giving back the message to show or nothing, and
 * folds a name to the key under which its case variants meet.
 */
#include "server/players/player_names.hpp"

#include <algorithm>

namespace server {

namespace {

bool letterOrDigit(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

}  // namespace

std::optional<std::string> nameProblem(std::string_view name) {
    if (name.size() < kShortestName || name.size() > kLongestName)
        return "a name has " + std::to_string(kShortestName) + " to " + std::to_string(kLongestName) + " characters";
    if (!std::all_of(name.begin(), name.end(), [](char c) { return letterOrDigit(c) || c == '-' || c == '_'; }))
        return "a name has only the letters A to Z, digits, - and _";
    // front() and back() need a name that is not empty, which the length check above ensures.
    // "a-b" passes, "-ab" does not.
    if (!letterOrDigit(name.front()) || !letterOrDigit(name.back()))
        return "a name starts and ends with a letter or a digit";
    return std::nullopt;
}

std::optional<std::string> passwordProblem(std::string_view password) {
    if (password.size() < kShortestPassword || password.size() > kLongestPassword)
        return "a password has " + std::to_string(kShortestPassword) + " to " + std::to_string(kLongestPassword) +
               " bytes";
    return std::nullopt;
}

// Only A to Z change: "Ann_B" gives "ann_b", and the key is as long as the name.
std::string nameKey(std::string_view name) {
    std::string key(name);
    for (char& c : key)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return key;
}

}  // namespace server
