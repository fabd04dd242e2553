#include "server/play/kept_keys.hpp"

#include "console/key_decoder.hpp"
#include "console/recording.hpp"

namespace server {

std::string recordingOf(const KeptKeys& kept) {
    std::string out = kept.base;
    con::KeyDecoder decoder;
    std::vector<std::string> keys;
    // Each message came apart from the next: an Esc that ends one stands alone.
    double time = 0;
    for (const std::string& message : kept.messages) {
        decoder.feed(message, time, keys);
        time += 1;
        decoder.resolve(time, keys);
    }
    for (const std::string& key : keys) out += con::recording::keyLine(key);
    return out;
}

}  // namespace server
