#include "server/play/send_queue.hpp"

#include <algorithm>

namespace server {

namespace {

// One message stays below this, so that a page gets its bytes in pieces it
// can draw as they come.
constexpr std::size_t kLargestJoin = 64 * 1024;

}  // namespace

void SendQueue::pushStream(std::string_view bytes) {
    if (needsPicture_ || overrun_ || bytes.empty()) return;
    if (bytes_ + bytes.size() > cap_) return overflow();
    if (!items_.empty() && items_.back().binary && items_.back().bytes.size() + bytes.size() <= kLargestJoin)
        items_.back().bytes += bytes;
    else
        items_.push_back({true, true, std::string(bytes)});
    bytes_ += bytes.size();
}

void SendQueue::pushEvent(std::string json, bool droppable) {
    if (overrun_ || (droppable && (needsPicture_ || bytes_ + json.size() > cap_))) return;
    if (bytes_ + json.size() > cap_) overflow();
    if (bytes_ + json.size() > cap_) {
        overrun_ = true;
        items_.clear();
        bytes_ = 0;
        return;
    }
    bytes_ += json.size();
    items_.push_back({false, droppable, std::move(json)});
}

void SendQueue::overflow() {
    // The events that must arrive stay; the stream and droppable events go.
    std::deque<Outgoing> kept;
    bytes_ = 0;
    for (Outgoing& item : items_)
        if (!item.droppable) {
            bytes_ += item.bytes.size();
            kept.push_back(std::move(item));
        }
    items_ = std::move(kept);
    needsPicture_ = true;
}

void SendQueue::pushPicture(std::string picture) {
    if (overrun_) return;
    needsPicture_ = false;
    bytes_ += picture.size();
    items_.push_back({true, true, std::move(picture)});
}

std::optional<Outgoing> SendQueue::pop() {
    if (items_.empty()) return std::nullopt;
    Outgoing item = std::move(items_.front());
    items_.pop_front();
    bytes_ -= std::min(bytes_, item.bytes.size());
    return item;
}

}  // namespace server
