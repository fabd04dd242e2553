/*
 * Wraps libsodium's password hashing. The cost is needed only when a hash is made; checking reads
 * it, with the salt, from the stored string.
 */
#include "server/players/password_hash.hpp"

#include <sodium.h>

#include <stdexcept>

namespace server {

HashCost interactiveCost() { return {crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE}; }

bool startSodium() { return sodium_init() >= 0; }

std::string hashPassword(std::string_view password, const HashCost& cost) {
    // The size includes the terminating zero, so the buffer can be returned as a C string.
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(out, password.data(), password.size(), cost.operations, cost.memoryBytes,
                              crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw std::runtime_error("password hash: out of memory");
    return out;
}

bool passwordMatches(std::string_view password, const std::string& stored) {
    return crypto_pwhash_str_verify(stored.c_str(), password.data(), password.size()) == 0;
}

}  // namespace server
