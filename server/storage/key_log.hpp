// Where the keys of a live game are kept before the game gets them, off the
// server that runs it, and which server that is: a lease with an epoch.
// Each server that takes a game gets a higher epoch; a write under an
// older one, or under a lease that has run out, is refused, so a server
// that lost its game writes nothing more for it. Another server rebuilds
// the game from what is kept: the recording it last went on from (the
// base) and every message of keys after it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace server {

// How long a lease holds without being renewed.
inline constexpr double kLeaseSeconds = 3.0;

// What became of a write under a lease.
enum class LeaseWrite {
    done,
    lost,    // another server has the game, or the lease ran out: nothing written
    failed,  // the database did not answer: nothing known written
};
using LeaseWritten = std::function<void(LeaseWrite)>;

struct KeptKeys {
    std::string base;                   // a recording
    std::vector<std::string> messages;  // the keys sent after it, each message as it came
};

class KeyLog {
public:
    virtual ~KeyLog() = default;
    // Takes the game for this server, with a new epoch: nothing while
    // another server's lease on it holds.
    virtual std::optional<std::int64_t> acquire(const std::string& game) = 0;
    // Holds the lease kLeaseSeconds longer; false when it is lost.
    virtual bool renew(const std::string& game, std::int64_t epoch) = 0;
    // The same without waiting: `done` is called on the loop.
    virtual void renewLater(const std::string& game, std::int64_t epoch, LeaseWritten done) = 0;
    // The recording the game goes on from; the keys after it start empty.
    // False when the lease is lost.
    virtual bool setBase(const std::string& game, std::int64_t epoch, const std::string& recording) = 0;
    // Keeps one message of keys, committed, without waiting: `done` is
    // called on the loop, and only `done` lets the keys reach the game.
    // Messages are kept in the order they are given.
    virtual void append(const std::string& game, std::int64_t epoch, const std::string& keys,
                        LeaseWritten done) = 0;
    // Lets the game go at once, its keys kept in its recording.
    virtual void release(const std::string& game, std::int64_t epoch) = 0;
    virtual std::optional<KeptKeys> kept(const std::string& game) = 0;
};

}  // namespace server
