// What waits to be sent to one page. The game's bytes come as pieces made
// once for all its pages and shared by their queues; the pieces that wait
// are joined into as few messages as possible, each sent from the pieces
// themselves. When more than the cap waits, because the page reads too
// slowly, everything queued is dropped and the page is owed a fresh picture
// instead, so a slow reader costs bounded memory and never holds the game or
// the other pages. Events that must arrive are bounded by the same cap: a
// page that lets more of them pile up than the cap holds (a client that
// sends refused messages and never reads) has overrun its queue, and is to
// be closed.
#pragma once

#include <boost/container/small_vector.hpp>

#include <cstddef>
#include <deque>
#include <memory>
#include <optional>
#include <string>

namespace server {

// A piece of a game's output, or an event: never changed once made.
using SharedBytes = std::shared_ptr<const std::string>;

inline SharedBytes shareBytes(std::string bytes) { return std::make_shared<const std::string>(std::move(bytes)); }

struct Outgoing {
    bool binary = false;  // the game's bytes; otherwise a JSON event
    bool droppable = true;
    // One message: these pieces in order.
    boost::container::small_vector<SharedBytes, 1> pieces;
    std::size_t size = 0;
};

class SendQueue {
public:
    explicit SendQueue(std::size_t capBytes) : cap_(capBytes) {}

    void pushStream(const SharedBytes& piece);
    // An event that may be lost with the stream (a tone), or one that must
    // arrive (the end of the game): for it the stream and the droppable
    // events make room; when even that is not enough the queue is overrun.
    void pushEvent(std::string json, bool droppable);
    // Nothing more is queued once overrun; what was queued is dropped.
    bool overrun() const { return overrun_; }
    // The page was behind: what is owed now is `picture`, then the stream.
    bool needsPicture() const { return needsPicture_; }
    void pushPicture(std::string picture);

    std::optional<Outgoing> pop();
    bool empty() const { return items_.empty(); }
    std::size_t queuedBytes() const { return bytes_; }

private:
    void overflow();

    std::size_t cap_;
    std::deque<Outgoing> items_;
    std::size_t bytes_ = 0;
    bool needsPicture_ = false;
    bool overrun_ = false;
};

}  // namespace server
