/*
 * Settles the named administrator in steps, stopping at the first that decides: the name rules, an
 * account already held under the name's key, then a password file to create one from. No result
 * means the account exists when the call returns.
 */
#include "server/players/administrator.hpp"

#include <sodium.h>

#include <fstream>

#include "server/players/player_names.hpp"

namespace server {

std::optional<std::string> administratorProblem(PlayerStore& store, const std::string& name,
                                                const std::filesystem::path& passwordFile, const HashCost& cost,
                                                std::int64_t now) {
    if (const auto problem = nameProblem(name)) return "--admin " + name + ": " + *problem;
    if (store.accountByKey(nameKey(name))) return std::nullopt;
    if (passwordFile.empty())
        return "--admin " + name + ": there is no such account; register it first, or give --admin-password-file";
    std::ifstream in(passwordFile);
    std::string password;
    // An empty file fails getline as well, so it is reported as unreadable too.
    if (!in || !std::getline(in, password)) return passwordFile.string() + ": cannot be read";
    std::optional<std::string> problem = passwordProblem(password);
    // The && keeps the costly hash from being made for a password already refused.
    if (!problem && !store.createAccount(name, nameKey(name), hashPassword(password, cost), now))
        problem = "the account cannot be made";
    sodium_memzero(password.data(), password.size());
    if (problem) return passwordFile.string() + ": " + *problem;
    return std::nullopt;
}

}  // namespace server
