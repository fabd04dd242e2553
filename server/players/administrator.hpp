// The administrator named at start must be an account already, or be made
// then from a password in a file: a name nobody holds yet could otherwise
// be registered by anyone, in any case of its letters.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "server/players/password_hash.hpp"
#include "server/storage/player_store.hpp"

namespace server {

// Makes the account `name` when it is missing and `passwordFile` is given
// (the password on its first line). Nothing when the account is there; a
// one-line reason when it is not and cannot be made.
std::optional<std::string> administratorProblem(PlayerStore& store, const std::string& name,
                                                const std::filesystem::path& passwordFile, const HashCost& cost,
                                                std::int64_t now);

}  // namespace server
