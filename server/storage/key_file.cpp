/*
 * Gives back a key kept as hex in a file, making the file with random bytes first if there is
 * none. Every call goes through make and then reads the file, so a new key and an old one pass the
 * same checks.
 */
#include "server/storage/key_file.hpp"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "server/storage/storage_error.hpp"

namespace server {

namespace {

[[noreturn]] void fail(const std::filesystem::path& file, const std::string& why) {
    throw StorageError(file.string() + ": " + why);
}

void make(const std::filesystem::path& file, std::size_t bytes) {
    // O_EXCL makes creation and the test for an existing file one step, so a key already there is
    // never overwritten.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (errno == EEXIST) return;  // made at an earlier start
        fail(file, std::strerror(errno));
    }
    std::string key(bytes, '\0');
    randombytes_buf(key.data(), key.size());
    // One byte beyond the digits, for the terminating zero sodium_bin2hex writes; the newline then
    // replaces it.
    std::string text(bytes * 2 + 1, '\0');
    sodium_bin2hex(text.data(), text.size(), reinterpret_cast<const unsigned char*>(key.data()), key.size());
    sodium_memzero(key.data(), key.size());
    text.back() = '\n';
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && ::fsync(fd) == 0;
    ::close(fd);
    if (!written) {
        // A partial file left behind would count as already made at the next start.
        std::filesystem::remove(file);
        fail(file, "the key cannot be written");
    }
}

}  // namespace

std::string keyFromFile(const std::filesystem::path& file, std::size_t bytes) {
    make(file, bytes);
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) fail(file, std::strerror(errno));
    ::fchmod(fd, 0600);
    // Has room beyond the digits, so a longer key shows as too long instead of being cut to fit.
    std::string text(bytes * 2 + 2, '\0');
    const ssize_t n = ::read(fd, text.data(), text.size());
    ::close(fd);
    text.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    while (!text.empty() && text.back() == '\n') text.pop_back();
    std::string key(bytes, '\0');
    std::size_t decoded = 0;
    if (text.size() != bytes * 2 ||
        sodium_hex2bin(reinterpret_cast<unsigned char*>(key.data()), key.size(), text.data(), text.size(), nullptr,
                       &decoded, nullptr) != 0 ||
        decoded != bytes)
        fail(file, "holds no key");
    sodium_memzero(text.data(), text.size());
    return key;
}

}  // namespace server
