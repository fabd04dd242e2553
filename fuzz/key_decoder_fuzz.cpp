// Fuzzes the key decoder with arbitrary byte streams split anywhere, with
// the times they were read. Each chunk of the input is one control byte (its
// low four bits the chunk's length, its high four bits the milliseconds
// before it arrives) and then the chunk's bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/key_decoder.hpp"
#include "fuzz_check.hpp"

namespace {

using Keys = std::vector<std::string>;

void append(Keys& to, Keys from) { to.insert(to.end(), from.begin(), from.end()); }

// A key text is one byte, or byte 0 and a scan code.
bool wellFormed(const std::string& key) { return key.size() == 1 || (key.size() == 2 && key[0] == '\0'); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    con::KeyDecoder timed;
    con::KeyDecoder split;  // the same chunks, all at one time
    Keys timedKeys;
    Keys splitKeys;
    std::string stream;
    double now = 0.0;
    std::size_t pos = 0;
    while (pos < input.size()) {
        const auto control = static_cast<unsigned char>(input[pos++]);
        const std::string_view chunk = input.substr(pos, control & 15);
        pos += chunk.size();
        now += (control >> 4) * 0.005;
        append(timedKeys, timed.resolve(now));
        if (const auto deadline = timed.deadline()) fuzz::check(*deadline > now, "a passed deadline left pending");
        append(timedKeys, timed.feed(chunk, now));
        append(splitKeys, split.feed(chunk, 0.0));
        stream += chunk;
    }
    append(timedKeys, timed.resolve(now + 1.0));
    fuzz::check(!timed.deadline(), "bytes still pending long after the last");

    con::KeyDecoder whole;
    const Keys wholeKeys = whole.feed(stream, 0.0);
    fuzz::check(wholeKeys == splitKeys, "where a read ends changes the keys");
    fuzz::check(timedKeys.size() <= stream.size(), "more keys than bytes");
    for (const std::string& key : timedKeys) fuzz::check(wellFormed(key), "a key that is no PC key text");
    for (const std::string& key : wholeKeys) fuzz::check(wellFormed(key), "a key that is no PC key text");
    return 0;
}
