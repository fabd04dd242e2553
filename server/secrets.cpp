/*
 * Makes random ids and tokens as hex text, and hashes a token so that it can be checked against a
 * kept hash.
 */
#include "server/secrets.hpp"

#include <boost/uuid/detail/sha1.hpp>

#include <cstdio>
#include <random>

namespace server {

std::string randomHex(std::size_t bytes) {
    std::random_device device;  // getrandom(2) on Linux
    std::string out;
    for (std::size_t i = 0; i < bytes; ++i) {
        char digits[3];
        // The mask keeps one byte, so two digits and the closing null fill the buffer: 10 gives
        // "0a", and randomHex(8) has 16 characters.
        std::snprintf(digits, sizeof digits, "%02x", static_cast<unsigned>(device() & 0xFF));
        out += digits;
    }
    return out;
}

std::string newGameId() { return randomHex(8); }
std::string newToken() { return randomHex(16); }

std::string tokenHash(std::string_view token) {
    boost::uuids::detail::sha1 sha;
    sha.process_bytes(token.data(), token.size());
    unsigned int digest[5];
    sha.get_digest(digest);
    std::string out;
    for (const unsigned int word : digest) {
        char digits[9];
        // Padding each word to eight digits keeps the hash at 40 characters.
        std::snprintf(digits, sizeof digits, "%08x", word);
        out += digits;
    }
    return out;
}

bool tokenMatches(std::string_view token, std::string_view hash) {
    const std::string computed = tokenHash(token);
    if (computed.size() != hash.size()) return false;
    unsigned char difference = 0;
    // Differences are gathered over the whole length without stopping early, so the time taken
    // does not tell where the first one is.
    for (std::size_t i = 0; i < hash.size(); ++i) difference |= static_cast<unsigned char>(computed[i] ^ hash[i]);
    return difference == 0;
}

}  // namespace server
