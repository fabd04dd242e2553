#include "server/players/accounts.hpp"

#include <sodium.h>

#include <stdexcept>

#include "server/players/player_names.hpp"
#include "server/storage/sqlite_game_store.hpp"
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

void Accounts::registerAccount(const std::string& name, const std::string& password, const std::string& address,
                               std::int64_t now, const Workers& workers, Done done) {
    if (!byAddress_.admit(address, static_cast<double>(now))) return done(tooMany());
    if (const auto problem = nameProblem(name)) return done(AccountRefusal{AccountRefusal::Why::badInput, *problem});
    if (const auto problem = passwordProblem(password))
        return done(AccountRefusal{AccountRefusal::Why::badInput, *problem});
    offLoop(
        workers,
        [password, cost = cost_]() -> std::optional<std::string> {
            try {
                return hashPassword(password, cost);
            } catch (const std::runtime_error&) {
                return std::nullopt;
            }
        },
        [this, name, now, done = std::move(done)](std::optional<std::string> hash) {
            if (!hash) return done(AccountRefusal{AccountRefusal::Why::noHash, "the server is short of memory; try again"});
            std::variant<SignedIn, AccountRefusal> result = AccountRefusal{AccountRefusal::Why::nameTaken, "that name is taken"};
            try {
                if (const std::optional<Account> made = store_.createAccount(name, nameKey(name), *hash, now))
                    result = openSession(*made, now);
            } catch (const StorageError& e) {
                result = AccountRefusal{AccountRefusal::Why::cannotStore, e.what()};
            }
            done(std::move(result));
        });
}

void Accounts::login(const std::string& name, const std::string& password, const std::string& address,
                     std::int64_t now, const Workers& workers, Done done) {
    if (!byAddress_.admit(address, static_cast<double>(now))) return done(tooMany());
    const std::string key = nameKey(name);
    if (!byName_.admit(key, static_cast<double>(now))) return done(tooMany());
    const std::optional<Account> account = nameProblem(name) ? std::nullopt : store_.accountByKey(key);
    // An unknown name is checked against a hash all the same, so that it
    // takes as long as a known one.
    offLoop(
        workers,
        [password, stored = account ? account->passwordHash : dummyHash_] { return passwordMatches(password, stored); },
        [this, account, now, done = std::move(done)](bool matches) {
            if (!account || !matches) return done(AccountRefusal{AccountRefusal::Why::wrongPassword, "wrong name or password"});
            std::variant<SignedIn, AccountRefusal> result;
            try {
                result = openSession(*account, now);
            } catch (const StorageError& e) {
                result = AccountRefusal{AccountRefusal::Why::cannotStore, e.what()};
            }
            done(std::move(result));
        });
}

void Accounts::logout(const std::string& token) { store_.endSession(sessionTokenHash(token)); }

std::optional<Account> Accounts::sessionAccount(const std::string& token, std::int64_t now) {
    if (token.empty()) return std::nullopt;
    return store_.sessionAccount(sessionTokenHash(token), now);
}

}  // namespace server
