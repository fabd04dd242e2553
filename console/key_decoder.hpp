// Turns the bytes a terminal sends for key presses into the key texts of the
// PC keyboard queue: one byte for a key with a character (typed UTF-8 becomes
// its code page 437 byte), byte 0 and the scan code for the others. Bytes come
// with the time they were read, so that the decoder alone decides when an Esc
// stands alone.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace con {

class KeyDecoder {
public:
    // An Esc followed by nothing within this time is the Esc key.
    static constexpr double kLoneEscSeconds = 0.025;

    // Decodes `bytes`, read at `time` (seconds on a monotonic clock), which
    // may end in the middle of a sequence; the rest of it is awaited in the
    // next call. Returns the keys completed.
    std::vector<std::string> feed(std::string_view bytes, double time);
    // The same, the keys added to the end of `out`: a caller that keeps `out`
    // decodes a flood without an allocation per key.
    void feed(std::string_view bytes, double time, std::vector<std::string>& out);

    // How many bytes at the start of `bytes` are each one key of one byte,
    // whatever follows: none while a sequence or a character is pending,
    // else every byte up to the first Esc or byte above 127. A terminal
    // whose queue is full counts them as arrived without decoding them.
    std::size_t singleByteKeys(std::string_view bytes) const;

    // The time by which the pending bytes are resolved if nothing follows
    // them (the lone-Esc time after the last byte); none while nothing waits
    // on time.
    std::optional<double> deadline() const;

    // The keys that the time `time` settles: a pending Esc whose deadline has
    // passed is the Esc key itself, an unfinished sequence is dropped and the
    // bytes after it are keys again.
    std::vector<std::string> resolve(double time);
    void resolve(double time, std::vector<std::string>& out);

private:
    enum class State { ground, escape, csi, csiBracket, ss3, utf8 };

    void byte(unsigned char b, std::vector<std::string>& out);
    void ground(unsigned char b, std::vector<std::string>& out);
    void finishCsi(unsigned char final, std::vector<std::string>& out);
    void finishSs3(unsigned char final, std::vector<std::string>& out);
    void utf8Byte(unsigned char b, std::vector<std::string>& out);

    State state_ = State::ground;
    double lastByteAt_ = 0.0;
    std::string params_;  // parameter bytes of the sequence being read
    bool paramsOverflow_ = false;
    std::size_t sequenceLength_ = 0;  // bytes of the sequence so far
    std::string utf8_;  // the bytes of the character being read
};

}  // namespace con
