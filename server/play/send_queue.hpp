// What waits to be sent to one page. The game's bytes are joined into as few
// messages as possible; when more than the cap waits, because the page reads
// too slowly, everything queued is dropped and the page is owed a fresh
// picture instead, so a slow reader costs bounded memory and never holds
// the game or the other pages. Events that must arrive are bounded by the
// same cap: a page that lets more of them pile up than the cap holds (a
// client that sends refused messages and never reads) has overrun its
// queue, and is to be closed.
#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

namespace server {

struct Outgoing {
    bool binary = false;  // the game's bytes; otherwise a JSON event
    bool droppable = true;
    std::string bytes;
};

class SendQueue {
public:
    explicit SendQueue(std::size_t capBytes) : cap_(capBytes) {}

    void pushStream(std::string_view bytes);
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
