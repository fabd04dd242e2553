// Turns the bytes a terminal sends for key presses into the key texts of the
// PC keyboard queue: one byte for a key with a character (typed UTF-8 becomes
// its code page 437 byte), byte 0 and the scan code for the others.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace con {

class KeyDecoder {
public:
    // Decodes `bytes`, which may end in the middle of a sequence; the rest of
    // it is awaited in the next call. Returns the keys completed.
    std::vector<std::string> feed(std::string_view bytes);

    // True while the input ends in an Esc that may still start a sequence.
    bool escapePending() const { return state_ == State::escape; }

    // Nothing followed the pending Esc in time: it was the Esc key itself.
    std::vector<std::string> timeout();

private:
    enum class State { ground, escape, csi, csiBracket, ss3, utf8 };

    void byte(unsigned char b, std::vector<std::string>& out);
    void ground(unsigned char b, std::vector<std::string>& out);
    void finishCsi(unsigned char final, std::vector<std::string>& out);
    void finishSs3(unsigned char final, std::vector<std::string>& out);
    void finishUtf8(std::vector<std::string>& out);

    State state_ = State::ground;
    std::string params_;  // parameter bytes of the sequence being read
    bool paramsOverflow_ = false;
    char32_t codePoint_ = 0;
    int utf8Left_ = 0;
    int utf8Length_ = 0;
};

}  // namespace con
