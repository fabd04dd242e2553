/*
 * Wraps a terminal so that a reader sees the run's state whenever the game blocks for a key.
 * Taking a key counts it; both blocking calls report before they wait. Nothing is sent until
 * follow has supplied the player and ending, which must outlive this object.
 */
#include "progress_terminal.hpp"

#include <sys/socket.h>

#include <cerrno>
#include <charconv>
#include <string_view>

#include "progress_line.hpp"

namespace game {

std::string ProgressTerminal::takeQueuedKey() {
    std::string key = inner_.takeQueuedKey();
    if (!key.empty()) ++keys_;
    return key;
}

void ProgressTerminal::blockForQueuedKey() {
    report();
    inner_.blockForQueuedKey();
}

void ProgressTerminal::blockForNewKey() {
    report();
    inner_.blockForNewKey();
}

void ProgressTerminal::report() {
    if (descriptor_ < 0 || !player_) return;
    std::string line = progressLine(*player_, *ending_, keys_);
    if (line == written_) return;
    // A closed peer gives an error instead of SIGPIPE, and a full buffer returns at once; written_
    // then stays old, so the next wait tries again.
    const ssize_t sent = send(descriptor_, line.data(), line.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent == static_cast<ssize_t>(line.size()))
        written_ = std::move(line);
    else if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
        descriptor_ = -1;  // the reader is gone
}

std::optional<int> progressDescriptor(const char* setting) {
    constexpr std::string_view kPrefix = "fd:";
    if (!setting) return std::nullopt;
    const std::string_view text(setting);
    if (!text.starts_with(kPrefix)) return std::nullopt;
    int fd = -1;
    const char* end = text.data() + text.size();
    const auto [rest, ec] = std::from_chars(text.data() + kPrefix.size(), end, fd);
    // Refuses "fd:", "fd:4x" and "fd:2".
    if (ec != std::errc{} || rest != end || fd < 3) return std::nullopt;
    return fd;
}

}  // namespace game
