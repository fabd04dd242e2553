// Game ids and player tokens: random, from the kernel's generator. A token
// is kept only as its hash, and compared in constant time.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace server {

std::string randomHex(std::size_t bytes);
std::string newGameId();  // 16 hex digits
std::string newToken();   // 32 hex digits
std::string tokenHash(std::string_view token);
bool tokenMatches(std::string_view token, std::string_view hash);

}  // namespace server
