// One open connection counted against its address while it lives.
#pragma once

#include <string>

#include "server/limits.hpp"

namespace server {

class ConnectionSlot {
public:
    ConnectionSlot(ConnectionCounter& counter, std::string address)
        : counter_(counter), address_(std::move(address)) {}
    ~ConnectionSlot() { counter_.release(address_); }
    ConnectionSlot(const ConnectionSlot&) = delete;
    ConnectionSlot& operator=(const ConnectionSlot&) = delete;
    const std::string& address() const { return address_; }

private:
    ConnectionCounter& counter_;
    std::string address_;
};

}  // namespace server
