// The server's limits, each with its command-line setting, and the two
// small counters that enforce the ones not left to the kernel.
#pragma once

#include <cstddef>
#include <map>
#include <string>

namespace server {

struct Limits {
    std::size_t maxGames = 500;                  // --max-games: live games at once
    std::size_t maxConnectionsPerAddress = 32;   // --max-connections-per-address
    std::size_t maxConnections = 0;              // --max-connections: all open at once; 0: from the file limit
    std::size_t maxGamesPerAddress = 5;          // --max-games-per-address: live games started from one address
    std::size_t maxGamesPerAccount = 3;          // --max-games-per-account
    double requestsPerSecond = 50;               // --requests-per-second: HTTP requests from one address...
    double requestBurst = 200;                   // ...after a burst of this many
    std::size_t maxMessageBytes = 4096;          // a WebSocket message from a page
    std::size_t maxSpectatorsPerGame = 200;
    double keysPerSecond = 30;                   // key input beyond this rate is dropped...
    double keyBurst = 60;                        // ...after a burst of this many bytes
    std::size_t keyQueueBytes = 4096;            // typed bytes not yet taken by the game
    std::size_t sendQueueBytes = 256 * 1024;     // bytes waiting for one page; beyond: a fresh picture
    int socketSendBytes = 64 * 1024;             // a page's socket send buffer (the kernel doubles it)
    double idleSeconds = 1800;                   // --idle-minutes (-seconds): a game without keys ends, resumable
    double detachedSeconds = 180;                // --abandoned-minutes (-seconds): a game without its player's page ends, resumable
    long cpuSeconds = 3600;                      // per game process
    long memoryBytes = 256L * 1024 * 1024;       // per game process (address space)
    long openFiles = 16;                         // per game process
};

// A token bucket over bytes of key input.
class KeyRate {
public:
    KeyRate(double perSecond, double burst) : perSecond_(perSecond), burst_(burst), tokens_(burst) {}
    // Whether `count` bytes arriving at `now` (seconds) may pass, all of them.
    bool admit(double now, std::size_t count);
    double lastUse() const { return last_; }

private:
    double perSecond_;
    double burst_;
    double tokens_;
    double last_ = -1;
};

// Open connections per peer address, and in all.
class ConnectionCounter {
public:
    explicit ConnectionCounter(std::size_t perAddress, std::size_t total = static_cast<std::size_t>(-1))
        : perAddress_(perAddress), cap_(total) {}
    // False, and nothing counted, when the address has its share already or
    // the server has all it takes.
    bool admit(const std::string& address);
    void release(const std::string& address);
    std::size_t count(const std::string& address) const;
    bool full() const { return total_ >= cap_; }
    std::size_t total() const { return total_; }

private:
    std::size_t perAddress_;
    std::size_t cap_;
    std::size_t total_ = 0;
    std::map<std::string, std::size_t> open_;
};

// A token bucket per peer address over requests. The buckets of addresses
// quiet long enough to be full again are forgotten, so that memory follows
// the addresses seen lately.
class RequestRate {
public:
    RequestRate(double perSecond, double burst) : perSecond_(perSecond), burst_(burst) {}
    // Whether a request from `address` at `now` (seconds) may be answered.
    bool admit(const std::string& address, double now);
    std::size_t addresses() const { return buckets_.size(); }

private:
    void forgetFull(double now);

    double perSecond_;
    double burst_;
    std::map<std::string, KeyRate> buckets_;
    double lastSweep_ = 0;
};

// How many connections the file limit leaves room for, beside the
// descriptors of `games` live games, the database, the logs and a refusal
// or two in passing.
std::size_t connectionsWithin(std::size_t openFileLimit, std::size_t games);

}  // namespace server
