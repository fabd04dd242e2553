#include "server/players/session_sockets.hpp"

#include <vector>

namespace server {

void SessionSockets::add(const std::string& tokenHash, const std::weak_ptr<SessionSocket>& socket) {
    // Swept as often as it grows by its own size: its memory follows the
    // sockets that are open.
    if (++addsSinceSweep_ > open_.size()) {
        std::erase_if(open_, [](const auto& entry) { return entry.second.expired(); });
        addsSinceSweep_ = 0;
    }
    open_.emplace(tokenHash, socket);
}

void SessionSockets::end(const std::string& tokenHash) {
    const auto [first, last] = open_.equal_range(tokenHash);
    std::vector<std::shared_ptr<SessionSocket>> open;
    for (auto it = first; it != last; ++it)
        if (auto socket = it->second.lock()) open.push_back(std::move(socket));
    open_.erase(first, last);
    for (const auto& socket : open) socket->endSession();
}

}  // namespace server
