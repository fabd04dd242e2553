// The WebSockets opened under each login session, so that a logout ends
// them all: a page left open after it must not go on playing as the
// account. Kept by the hash of the session's token; a socket that closed
// on its own is forgotten as others come.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>

namespace server {

class SessionSocket {
public:
    virtual ~SessionSocket() = default;
    // The session is over: tell the page, and close.
    virtual void endSession() = 0;
};

class SessionSockets {
public:
    void add(const std::string& tokenHash, const std::weak_ptr<SessionSocket>& socket);
    // Ends every socket of the session still open.
    void end(const std::string& tokenHash);
    std::size_t size() const { return open_.size(); }

private:
    std::multimap<std::string, std::weak_ptr<SessionSocket>> open_;
    std::size_t addsSinceSweep_ = 0;
};

}  // namespace server
