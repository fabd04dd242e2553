// Passwords kept as Argon2id strings (libsodium's crypto_pwhash_str): the
// string holds the salt and the cost, so a later server may raise the cost
// and still check the old strings. The password itself is never kept.
#pragma once

#include <string>
#include <string_view>

namespace server {

// The cost of one hash: libsodium's interactive limits at the least.
struct HashCost {
    unsigned long long operations;
    std::size_t memoryBytes;
};
HashCost interactiveCost();

// Throws std::runtime_error when the hash cannot be made (out of memory).
std::string hashPassword(std::string_view password, const HashCost& cost);
bool passwordMatches(std::string_view password, const std::string& stored);

// Starts libsodium; false when it cannot start. Call once before the above.
bool startSodium();

}  // namespace server
