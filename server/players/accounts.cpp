#include "server/players/accounts.hpp"

#include <sodium.h>

#include "server/players/player_names.hpp"
#include "server/secrets.hpp"

namespace server {

namespace {

AccountRefusal tooMany() {
    return {AccountRefusal::Why::tooManyAttempts, "too many attempts; wait a few minutes"};
}

}  // namespace

std::string sessionTokenHash(const std::string& token) {
    unsigned char digest[32];
    crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(token.data()), token.size(),
                       nullptr, 0);
    char hex[sizeof digest * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
    return hex;
}

Accounts::Accounts(PlayerStore& store, HashCost cost, const AccountLimits& limits)
    : store_(store),
      cost_(cost),
      limits_(limits),
      byAddress_(limits.attemptsPerAddress, limits.addressWindowSeconds),
      byName_(limits.attemptsPerName, limits.nameWindowSeconds),
      dummyHash_(hashPassword(randomHex(16), cost)) {}

SignedIn Accounts::openSession(const Account& account, std::int64_t now) {
    // Sessions past their time are forgotten as new ones open.
    store_.endExpiredSessions(now);
    SignedIn in{account, randomHex(32)};
    store_.createSession(sessionTokenHash(in.token), account.id, now + limits_.sessionSeconds);
    return in;
}

std::variant<SignedIn, AccountRefusal> Accounts::registerAccount(const std::string& name, const std::string& password,
                                                                 const std::string& address, std::int64_t now) {
    if (!byAddress_.admit(address, static_cast<double>(now))) return tooMany();
    if (const auto problem = nameProblem(name)) return AccountRefusal{AccountRefusal::Why::badInput, *problem};
    if (const auto problem = passwordProblem(password)) return AccountRefusal{AccountRefusal::Why::badInput, *problem};
    const std::optional<Account> made = store_.createAccount(name, nameKey(name), hashPassword(password, cost_), now);
    if (!made) return AccountRefusal{AccountRefusal::Why::nameTaken, "that name is taken"};
    return openSession(*made, now);
}

std::variant<SignedIn, AccountRefusal> Accounts::login(const std::string& name, const std::string& password,
                                                       const std::string& address, std::int64_t now) {
    if (!byAddress_.admit(address, static_cast<double>(now))) return tooMany();
    const std::string key = nameKey(name);
    if (!byName_.admit(key, static_cast<double>(now))) return tooMany();
    const AccountRefusal wrong{AccountRefusal::Why::wrongPassword, "wrong name or password"};
    const std::optional<Account> account = nameProblem(name) ? std::nullopt : store_.accountByKey(key);
    if (!account) {
        passwordMatches(password, dummyHash_);
        return wrong;
    }
    if (!passwordMatches(password, account->passwordHash)) return wrong;
    return openSession(*account, now);
}

void Accounts::logout(const std::string& token) { store_.endSession(sessionTokenHash(token)); }

std::optional<Account> Accounts::sessionAccount(const std::string& token, std::int64_t now) {
    if (token.empty()) return std::nullopt;
    return store_.sessionAccount(sessionTokenHash(token), now);
}

}  // namespace server
