// The key decoder: a small state machine over CSI (ESC [), SS3 (ESC O) and
// UTF-8 sequences. A sequence it does not know is swallowed whole, so it never
// turns into a burst of stray keys, but one that does not end in time or
// grows past any key's length is given up; a modified key (Ctrl+arrow, ESC[1;5A)
// gives the unmodified one.
#include "key_decoder.hpp"

#include <charconv>
#include <optional>

#include "cp437.hpp"
#include "keys.hpp"
#include "utf8.hpp"

namespace con {

namespace {

constexpr unsigned char kEsc = 0x1B;
// Longer parameter lists are not kept; the sequence is still read to its end.
constexpr std::size_t kLongestParams = 16;
// No key's sequence comes near this length (ESC and the introducer
// included): a longer one is abandoned, and what follows it is keys again.
constexpr std::size_t kLongestSequence = 64;

bool isParameterByte(unsigned char b) { return b >= 0x30 && b <= 0x3F; }
bool isIntermediateByte(unsigned char b) { return b >= 0x20 && b <= 0x2F; }
bool isFinalByte(unsigned char b) { return b >= 0x40 && b <= 0x7E; }

// The first number of a parameter list like "1;5" or "15", or empty.
std::optional<int> firstParam(std::string_view params) {
    int value = 0;
    const auto [end, ec] = std::from_chars(params.data(), params.data() + params.size(), value);
    if (ec != std::errc() || (end != params.data() + params.size() && *end != ';')) return std::nullopt;
    return value;
}

// Final bytes shared by CSI and SS3: cursor keys and F1-F4.
std::optional<std::string> letterKey(unsigned char final) {
    switch (final) {
        case 'A': return keys::up;
        case 'B': return keys::down;
        case 'C': return keys::right;
        case 'D': return keys::left;
        case 'H': return keys::home;
        case 'F': return keys::end;
        case 'P': return keys::function(1);
        case 'Q': return keys::function(2);
        case 'R': return keys::function(3);
        case 'S': return keys::function(4);
        default: return std::nullopt;
    }
}

// ESC [ n ~ forms.
std::optional<std::string> tildeKey(int n) {
    switch (n) {
        case 1: case 7: return keys::home;
        case 2: return keys::insert;
        case 3: return keys::del;
        case 4: case 8: return keys::end;
        case 5: return keys::pageUp;
        case 6: return keys::pageDown;
        case 11: case 12: case 13: case 14: case 15: return keys::function(n - 10);
        case 17: case 18: case 19: case 20: case 21: return keys::function(n - 11);
        case 23: return keys::extended('\x85');  // F11
        case 24: return keys::extended('\x86');  // F12
        default: return std::nullopt;
    }
}

}  // namespace

std::vector<std::string> KeyDecoder::feed(std::string_view bytes, double time) {
    std::vector<std::string> out;
    feed(bytes, time, out);
    return out;
}

void KeyDecoder::feed(std::string_view bytes, double time, std::vector<std::string>& out) {
    for (char c : bytes) byte(static_cast<unsigned char>(c), out);
    if (!bytes.empty()) lastByteAt_ = time;
}

std::size_t KeyDecoder::singleByteKeys(std::string_view bytes) const {
    if (state_ != State::ground) return 0;
    std::size_t n = 0;
    while (n < bytes.size() && static_cast<unsigned char>(bytes[n]) < 0x80 && bytes[n] != kEsc) ++n;
    return n;
}

// A terminal sends a key's sequence in one go, so the gap after its last byte
// tells a lone Esc, and an unfinished sequence (Alt+[ sends ESC [), from the
// start of a sequence that is still coming.
std::optional<double> KeyDecoder::deadline() const {
    switch (state_) {
        case State::escape:
        case State::csi:
        case State::csiBracket:
        case State::ss3: return lastByteAt_ + kLoneEscSeconds;
        default: return std::nullopt;
    }
}

std::vector<std::string> KeyDecoder::resolve(double time) {
    std::vector<std::string> out;
    resolve(time, out);
    return out;
}

void KeyDecoder::resolve(double time, std::vector<std::string>& out) {
    const std::optional<double> due = deadline();
    if (due && time >= *due) {
        // A lone Esc is the Esc key; an unfinished sequence is dropped.
        if (state_ == State::escape) out.push_back(keys::esc);
        state_ = State::ground;
    }
}

void KeyDecoder::byte(unsigned char b, std::vector<std::string>& out) {
    switch (state_) {
        case State::ground:
            ground(b, out);
            return;
        case State::escape:
            if (b == '[' || b == 'O') {
                state_ = b == '[' ? State::csi : State::ss3;
                params_.clear();
                paramsOverflow_ = false;
                sequenceLength_ = 2;
                return;
            }
            // Esc followed by anything else: the Esc key, then that key.
            out.push_back(keys::esc);
            state_ = State::ground;
            ground(b, out);
            return;
        case State::csi:
        case State::ss3:
            if (state_ == State::csi && b == '[' && params_.empty()) {
                state_ = State::csiBracket;  // the Linux console's ESC [ [ A..E for F1-F5
                return;
            }
            if (isParameterByte(b) || isIntermediateByte(b)) {
                if (++sequenceLength_ > kLongestSequence) {
                    state_ = State::ground;
                    ground(b, out);
                    return;
                }
                if (params_.size() < kLongestParams)
                    params_ += static_cast<char>(b);
                else
                    paramsOverflow_ = true;
                return;
            }
            if (isFinalByte(b)) {
                const State was = state_;
                state_ = State::ground;
                if (!paramsOverflow_) (was == State::csi ? finishCsi(b, out) : finishSs3(b, out));
                return;
            }
            // A byte that cannot be part of the sequence cuts it off; the
            // part read so far is dropped and the byte starts afresh.
            state_ = State::ground;
            ground(b, out);
            return;
        case State::csiBracket:
            state_ = State::ground;
            if (b >= 'A' && b <= 'E') {
                out.push_back(keys::function(b - 'A' + 1));
            } else if (!isFinalByte(b)) {
                ground(b, out);
            }
            return;
        case State::utf8:
            utf8Byte(b, out);
            return;
    }
}

void KeyDecoder::ground(unsigned char b, std::vector<std::string>& out) {
    if (b == kEsc) {
        state_ = State::escape;
    } else if (b == '\r' || b == '\n') {
        out.push_back(keys::enter);
    } else if (b == 0x7F || b == '\b') {
        out.push_back(keys::backspace);
    } else if (b == 0) {
        out.push_back(keys::extended('\x03'));  // Ctrl+@, as the PC reports it
    } else if (b < 0x80) {
        out.emplace_back(1, static_cast<char>(b));
    } else {
        utf8_.clear();
        utf8Byte(b, out);
    }
}

// A malformed character is dropped; a byte that broke it off starts afresh.
void KeyDecoder::utf8Byte(unsigned char b, std::vector<std::string>& out) {
    utf8_ += static_cast<char>(b);
    const Utf8Char c = decodeUtf8(utf8_);
    state_ = c.status == Utf8Char::Status::incomplete ? State::utf8 : State::ground;
    if (c.status == Utf8Char::Status::complete) {
        if (const auto cp437 = cp437FromCodePoint(c.codePoint)) out.emplace_back(1, static_cast<char>(*cp437));
    } else if (c.status == Utf8Char::Status::invalid && c.size < utf8_.size()) {
        ground(static_cast<unsigned char>(utf8_[c.size]), out);
    }
}

void KeyDecoder::finishCsi(unsigned char final, std::vector<std::string>& out) {
    std::optional<std::string> key;
    if (final == '~') {
        if (const auto n = firstParam(params_)) key = tildeKey(*n);
    } else if (final == 'Z' && params_.empty()) {
        key = keys::extended('\x0F');  // Shift+Tab
    } else if (params_.empty() || params_.starts_with("1;")) {
        key = letterKey(final);
    }
    if (key) out.push_back(*key);
}

void KeyDecoder::finishSs3(unsigned char final, std::vector<std::string>& out) {
    std::optional<std::string> key = letterKey(final);
    if (!key && final == 'M') key = keys::enter;  // keypad Enter in application mode
    if (!key && final >= 'p' && final <= 'y') key = std::string(1, static_cast<char>('0' + final - 'p'));
    if (key) out.push_back(*key);
}

}  // namespace con
