/*
 * Registers accounts, logs them in and finds the account of a session. Registration and login
 * first pass the attempt limits and the input checks on the loop, then hand the slow password hash
 * to the workers through offLoop. A second callback takes the hash's result, uses the store, opens
 * the session and calls done. That callback holds this, so the Accounts object must outlive every
 * request under way.
 */
#include "server/players/accounts.hpp"

#include <sodium.h>

#include <algorithm>
#include <stdexcept>

#include "server/players/player_names.hpp"
#include "server/storage/storage_error.hpp"
#include "server/secrets.hpp"

namespace server {

namespace {

AccountRefusal tooMany() {
    return {AccountRefusal::Why::tooManyAttempts, "too many attempts; wait a few minutes"};
}

}  // namespace

// The same token must give the same hash each time, since sessions are created, looked up and
// ended by it; another algorithm here would orphan all stored sessions. The 32 bytes become 64 hex
// digits and a closing zero.
std::string sessionTokenHash(const std::string& token) {
    unsigned char digest[32];
    crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(token.data()), token.size(),
                       nullptr, 0);
    char hex[sizeof digest * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
    return hex;
}

// The dummy hash is made at the same cost as real ones, as a cheaper one would let the answer's
// time tell unknown names from known.
Accounts::Accounts(PlayerStore& store, HashCost cost, const AccountLimits& limits, std::string proofKey)
    : store_(store),
      cost_(cost),
      limits_(limits),
      byAddress_(limits.attemptsPerAddress, limits.addressWindowSeconds),
      byNameAndAddress_(limits.attemptsPerNameAndAddress, limits.nameAndAddressWindowSeconds),
      byName_(limits.attemptsPerName, limits.nameWindowSeconds),
      proofKey_(std::move(proofKey)),
      dummyHash_(hashPassword(randomHex(16), cost)) {
    if (proofKey_.empty()) {
        proofKey_.resize(crypto_generichash_KEYBYTES);
        randombytes_buf(proofKey_.data(), proofKey_.size());
    }
}

// Nothing but the account id and the key goes in, so login can compute the proof again and
// compare. Changing the message text or the key voids every proof that browsers hold.
std::string Accounts::browserProof(std::int64_t account) const {
    const std::string message = "vimba known browser " + std::to_string(account);
    unsigned char digest[32];
    crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                       reinterpret_cast<const unsigned char*>(proofKey_.data()), proofKey_.size());
    char hex[sizeof digest * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
    return hex;
}

SignedIn Accounts::openSession(const Account& account, std::int64_t now) {
    // Sessions past their time are forgotten as new ones open.
    store_.endExpiredSessions(now);
    // The plain token leaves only in this result; the store gets its hash. The expiry is fixed
    // here: by default 30 * 24 * 3600 = 2592000 seconds from now.
    SignedIn in{account, randomHex(32), browserProof(account.id)};
    store_.createSession(sessionTokenHash(in.token), account.id, now + limits_.sessionSeconds);
    return in;
}

void Accounts::registerAccount(const std::string& name, const std::string& password, const std::string& address,
                               std::int64_t now, const Workers& workers, Done done) {
    // The limit comes first, so that refused requests cost no hash.
    if (!byAddress_.admit(address, static_cast<double>(now))) return done(tooMany());
    if (const auto problem = nameProblem(name)) return done(AccountRefusal{AccountRefusal::Why::badInput, *problem});
    if (const auto problem = passwordProblem(password))
        return done(AccountRefusal{AccountRefusal::Why::badInput, *problem});
    offLoop(
        workers,
        [password, cost = cost_]() -> std::optional<std::string> {
            // Failure to hash travels back as an empty optional, which the callback below turns
            // into noHash.
            try {
                return hashPassword(password, cost);
            } catch (const std::runtime_error&) {
                return std::nullopt;
            }
        },
        [this, name, now, done = std::move(done)](std::optional<std::string> hash) {
            if (!hash) return done(AccountRefusal{AccountRefusal::Why::noHash, "the server is short of memory; try again"});
            // The refusal stands unless createAccount returns an account. The store decides at the
            // insert whether the name is free, so two registrations hashing at the same time
            // cannot both get it.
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
                     const std::vector<std::string>& proofs, std::int64_t now, const Workers& workers, Done done) {
    const auto when = static_cast<double>(now);
    if (!byAddress_.admit(address, when)) return done(tooMany());
    // The limits and the lookup share this key, so spellings that nameKey maps to one key also
    // share their attempts.
    const std::string key = nameKey(name);
    if (!byNameAndAddress_.admit(key + " " + address, when)) return done(tooMany());
    // A malformed name is treated as an unknown one and gets the same answer as a wrong password.
    const std::optional<Account> account = nameProblem(name) ? std::nullopt : store_.accountByKey(key);
    // The name's own limit, whatever the address, holds back guesses from
    // many addresses; a browser that logged in to the account before is
    // let through all the same, so the owner is never locked out.
    const auto proven = [&] {
        if (!account) return false;
        const std::string expected = browserProof(account->id);
        // The sizes are compared first because sodium_memcmp reads proof.size() bytes from both
        // sides. It takes the same time wherever the bytes differ, so timing does not reveal how
        // much of a proof was right.
        return std::any_of(proofs.begin(), proofs.end(), [&](const std::string& proof) {
            return proof.size() == expected.size() && sodium_memcmp(proof.data(), expected.data(), proof.size()) == 0;
        });
    };
    // A proven login skips admit altogether, so it neither needs nor uses up the name's attempts.
    // The two limits above still hold for it.
    if (!proven() && !byName_.admit(key, when))
        return done(AccountRefusal{AccountRefusal::Why::tooManyAttempts,
                                   "too many attempts at this name; wait a few minutes, or log in from a browser "
                                   "that has logged in to it before"});
    // An unknown name is checked against a hash all the same, so that it
    // takes as long as a known one.
    offLoop(
        workers,
        [password, stored = account ? account->passwordHash : dummyHash_] { return passwordMatches(password, stored); },
        [this, account, now, done = std::move(done)](bool matches) {
            // The account is tested as well as the match, because without one the password was
            // checked against the dummy hash. Both cases share one message, which does not tell
            // whether the name exists.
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
    // A request without a token is answered without a hash or a query to the store.
    if (token.empty()) return std::nullopt;
    return store_.sessionAccount(sessionTokenHash(token), now);
}

}  // namespace server
