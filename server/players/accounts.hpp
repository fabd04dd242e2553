// Registration, login and logout, over the player store: the password is
// checked against its Argon2id string and forgotten; a session is a random
// token the browser keeps in a cookie and the store keeps only as a hash.
// Attempts are limited per address and per name. The hash is made and
// checked on the worker pool; the store is used on the loop only.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "server/off_loop.hpp"
#include "server/players/attempt_limiter.hpp"
#include "server/players/password_hash.hpp"
#include "server/storage/player_store.hpp"

namespace server {

// Nobody can lock an owner out: the limits per address and per name and
// address refuse, but the slower one per name, whatever the address, lets
// through a browser that proves an earlier login to the account.
struct AccountLimits {
    std::size_t attemptsPerAddress = 20;         // logins and registrations from one address...
    double addressWindowSeconds = 60;            // ...in this time
    std::size_t attemptsPerNameAndAddress = 5;   // logins to one name from one address...
    double nameAndAddressWindowSeconds = 300;    // ...in this time
    std::size_t attemptsPerName = 10;            // logins to one name from anywhere, without the proof...
    double nameWindowSeconds = 300;              // ...in this time
    std::int64_t sessionSeconds = 30 * 24 * 3600;
    std::int64_t proofSeconds = 365 * 24 * 3600;  // how long a browser keeps its proof
};

struct SignedIn {
    Account account;
    std::string token;  // for the cookie; never stored
    std::string proof;  // for the browser's proof cookie (browserProof)
};

struct AccountRefusal {
    enum class Why { badInput, nameTaken, wrongPassword, tooManyAttempts, noHash, cannotStore } why;
    std::string message;  // cannotStore: the storage's own words, for the log
};

class Accounts {
public:
    using Result = std::variant<SignedIn, AccountRefusal>;
    // Called on the loop, at once when the request is refused before a hash.
    using Done = std::function<void(Result)>;

    // `proofKey`: the key of the browsers' proofs (random when empty, so
    // that proofs last only as long as the process).
    Accounts(PlayerStore& store, HashCost cost, const AccountLimits& limits, std::string proofKey = {});

    void registerAccount(const std::string& name, const std::string& password, const std::string& address,
                         std::int64_t now, const Workers& workers, Done done);
    // `proofs`: the request's proof cookies, of earlier logins in its browser.
    void login(const std::string& name, const std::string& password, const std::string& address,
               const std::vector<std::string>& proofs, std::int64_t now, const Workers& workers, Done done);
    void logout(const std::string& token);
    std::optional<Account> sessionAccount(const std::string& token, std::int64_t now);
    std::int64_t sessionSeconds() const { return limits_.sessionSeconds; }
    std::int64_t proofSeconds() const { return limits_.proofSeconds; }
    // What a browser that logged in to the account keeps to show it did:
    // a keyed hash of the account (BLAKE2b, hex), never stored.
    std::string browserProof(std::int64_t account) const;

private:
    SignedIn openSession(const Account& account, std::int64_t now);

    PlayerStore& store_;
    HashCost cost_;
    AccountLimits limits_;
    AttemptLimiter byAddress_;
    AttemptLimiter byNameAndAddress_;
    AttemptLimiter byName_;
    std::string proofKey_;
    std::string dummyHash_;  // checked for unknown names, so that they take as long as known ones
};

// The hash under which a session token is kept (BLAKE2b, hex).
std::string sessionTokenHash(const std::string& token);

}  // namespace server
