#include "server/play/send_queue.hpp"

#include <algorithm>

namespace server {

namespace {

// One message stays below this, so that a page gets its bytes in pieces it
// can draw as they come; and it gathers at most so many pieces, which one
// write hands to the kernel at once.
constexpr std::size_t kLargestJoin = 64 * 1024;
constexpr std::size_t kMostPieces = 64;

}  // namespace

void SendQueue::pushStream(const SharedBytes& piece) {
    if (needsPicture_ || overrun_ || piece->empty()) return;
    const std::size_t size = piece->size();
    if (bytes_ + size > cap_) return overflow();
    if (!items_.empty() && items_.back().binary && items_.back().size + size <= kLargestJoin &&
        items_.back().pieces.size() < kMostPieces) {
        items_.back().pieces.push_back(piece);
        items_.back().size += size;
    } else {
        items_.push_back({true, true, {piece}, size});
    }
    bytes_ += size;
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
    const std::size_t size = json.size();
    items_.push_back({false, droppable, {shareBytes(std::move(json))}, size});
}

void SendQueue::overflow() {
    // The events that must arrive stay; the stream and droppable events go.
    std::deque<Outgoing> kept;
    bytes_ = 0;
    for (Outgoing& item : items_)
        if (!item.droppable) {
            bytes_ += item.size;
            kept.push_back(std::move(item));
        }
    items_ = std::move(kept);
    needsPicture_ = true;
}

void SendQueue::pushPicture(std::string picture) {
    if (overrun_) return;
    needsPicture_ = false;
    const std::size_t size = picture.size();
    bytes_ += size;
    items_.push_back({true, true, {shareBytes(std::move(picture))}, size});
}

std::optional<Outgoing> SendQueue::pop() {
    if (items_.empty()) return std::nullopt;
    Outgoing item = std::move(items_.front());
    items_.pop_front();
    bytes_ -= std::min(bytes_, item.size);
    return item;
}

}  // namespace server
