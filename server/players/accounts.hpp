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

#include "server/off_loop.hpp"
#include "server/players/attempt_limiter.hpp"
#include "server/players/password_hash.hpp"
#include "server/storage/player_store.hpp"

namespace server {

struct AccountLimits {
    std::size_t attemptsPerAddress = 20;  // logins and registrations from one address...
    double addressWindowSeconds = 60;     // ...in this time
    std::size_t attemptsPerName = 10;     // logins to one name...
    double nameWindowSeconds = 300;       // ...in this time
    std::int64_t sessionSeconds = 30 * 24 * 3600;
};

struct SignedIn {
    Account account;
    std::string token;  // for the cookie; never stored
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

    Accounts(PlayerStore& store, HashCost cost, const AccountLimits& limits);

    void registerAccount(const std::string& name, const std::string& password, const std::string& address,
                         std::int64_t now, const Workers& workers, Done done);
    void login(const std::string& name, const std::string& password, const std::string& address, std::int64_t now,
               const Workers& workers, Done done);
    void logout(const std::string& token);
    std::optional<Account> sessionAccount(const std::string& token, std::int64_t now);
    std::int64_t sessionSeconds() const { return limits_.sessionSeconds; }

private:
    SignedIn openSession(const Account& account, std::int64_t now);

    PlayerStore& store_;
    HashCost cost_;
    AccountLimits limits_;
    AttemptLimiter byAddress_;
    AttemptLimiter byName_;
    std::string dummyHash_;  // checked for unknown names, so that they take as long as known ones
};

// The hash under which a session token is kept (BLAKE2b, hex).
std::string sessionTokenHash(const std::string& token);

}  // namespace server
