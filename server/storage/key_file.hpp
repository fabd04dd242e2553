// A secret the server keeps in its data folder: made from the kernel's
// generator at the first start, kept as hex in a file only the server may
// read (0600), never logged or shown.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace server {

// The key's bytes; the file is made when missing (libsodium started).
// Throws StorageError when it cannot be made or holds no key of that size.
std::string keyFromFile(const std::filesystem::path& file, std::size_t bytes);

}  // namespace server
