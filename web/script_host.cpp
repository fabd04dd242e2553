/*
 * Plays a key script in place of a player, with wait advancing now_ instead of sleeping.
 * parseKeyScript yields the clock and byte chunks; wait moves one chunk into pending_, which
 * takeInput empties. Frames and tones share one log in call order, while the recording is kept
 * apart.
 */
#include "web/script_host.hpp"

#include <cmath>
#include <stdexcept>
#include <utility>

#include "console/recording.hpp"

namespace web {

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    throw std::invalid_argument("a key script's chunk is not lower-case hex");
}

}  // namespace

KeyScript parseKeyScript(std::string_view text) {
    KeyScript script;
    bool first = true;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        if (end == std::string_view::npos) throw std::invalid_argument("a key script's last line has no line feed");
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(end + 1);
        if (first) {
            const auto clock = con::recording::parseClock(line);
            if (!clock) throw std::invalid_argument("a key script starts with its clock, HH:MM:SS.cc");
            script.clock = *clock;
            first = false;
            continue;
        }
        // An even length keeps line[i + 1] inside the line; "1b5b" gives the two bytes 27 and 91.
        if (line.empty() || line.size() % 2 != 0) throw std::invalid_argument("a key script's chunk is empty or odd");
        std::string chunk;
        for (std::size_t i = 0; i < line.size(); i += 2)
            chunk.push_back(static_cast<char>(hexDigit(line[i]) * 16 + hexDigit(line[i + 1])));
        script.chunks.push_back(std::move(chunk));
    }
    // Only an empty text gets here with first still set.
    if (first) throw std::invalid_argument("a key script starts with its clock, HH:MM:SS.cc");
    return script;
}

std::string ScriptHost::takeInput() { return std::exchange(pending_, {}); }

// A finite deadline passes at once without a key, and one already past leaves the clock alone.
// Keys arrive only in waits without a deadline, one chunk each.
bool ScriptHost::wait(double deadline) {
    if (deadline != kNoDeadline) {
        if (deadline > now_) now_ = deadline;
        return true;
    }
    if (next_ == script_.chunks.size()) return false;
    now_ += kScriptKeyGap;
    pending_ += script_.chunks[next_++];
    return true;
}

void ScriptHost::showFrame(std::string_view bytes) {
    // The size tells where the raw bytes end, as no line feed follows them.
    log_ += "frame " + std::to_string(bytes.size()) + "\n";
    log_ += bytes;
}

void ScriptHost::startTone(int frequency, double seconds) {
    // Whole microseconds: 0.25 seconds is logged as 250000.
    log_ += "tone " + std::to_string(frequency) + " " + std::to_string(std::llround(seconds * 1e6)) + "\n";
}

void ScriptHost::recordingStarted(std::string_view text) { recording_ = text; }

void ScriptHost::keyRecorded(std::string_view line) { recording_ += line; }

}  // namespace web
