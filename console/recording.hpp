// The recording of a game: a line-based text file. Line 1 is the header
// "vimba-recording 1 vimba 1.0.0" (format name, format version, program and
// its version), line 2 the clock the game started from ("clock 10:20:30.40"),
// then the keys in the order they were pressed, by their names (key_names),
// one or more to a line separated by spaces. Every line ends in a line feed.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <istream>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "numbers.hpp"

namespace con::recording {

inline constexpr std::string_view kFormatName = "vimba-recording";
inline constexpr int kFormatVersion = 1;
// No line of a recording is longer; anything longer is not a recording.
inline constexpr std::size_t kLongestLine = 256;
// A recording is read whole before it is played; a longer file is refused.
// At two bytes or more a key, that is at most 32 Mi keys, held in as many
// 16-bit codes: a game of a key a second for a year fits.
inline constexpr std::size_t kLargestRecording = std::size_t{64} << 20;

// "HH:MM:SS" or "HH:MM:SS.cc", two digits each; empty when not such a time.
std::optional<TimeOfDay> parseClock(std::string_view text);
// Always "HH:MM:SS.cc".
std::string clockText(const TimeOfDay& t);

// The first two lines of a recording, each with its line feed.
std::string header(std::string_view programVersion, const TimeOfDay& clock);
// One key's line.
std::string keyLine(std::string_view key);

// Why a recording cannot be read, and on which line (from 1).
struct FormatError : std::runtime_error {
    FormatError(std::size_t line, const std::string& what) : std::runtime_error(what), line(line) {}
    std::size_t line;
};

// What a last line without its line feed is: a fault, or the trace of a
// game that ended while its key was being written, left out.
enum class CutLine { refuse, drop };

// Reads a recording a line at a time, at most kLargestRecording bytes. The
// constructor reads the header; each next() gives the next key, or nothing
// at the end. Both throw FormatError.
class Reader {
public:
    explicit Reader(std::istream& in, CutLine cut = CutLine::refuse);

    const TimeOfDay& clock() const { return clock_; }
    const std::string& programVersion() const { return programVersion_; }
    std::optional<std::string> next();
    // The line of the key next() gave last.
    std::size_t line() const { return line_; }

private:
    // The next line without its line feed; false at the end of the file.
    bool readLine(std::string& line);

    std::istream& in_;
    CutLine cut_;
    std::size_t line_ = 0;
    std::size_t bytes_ = 0;
    std::string text_;       // the key line being read
    std::size_t pos_ = 0;    // where its next name starts
    TimeOfDay clock_{};
    std::string programVersion_;
};

// Key texts in memory, one 16-bit code each: a byte, or 256 plus the scan
// code of a key that is byte 0 and a scan code.
class KeySequence {
public:
    // `key` is one byte, or byte 0 and a scan code, as every key name reads.
    void push_back(std::string_view key);
    std::string operator[](std::size_t index) const;
    std::size_t size() const { return codes_.size(); }
    bool empty() const { return codes_.empty(); }
    // Keeps the first `n` keys.
    void truncate(std::size_t n) { codes_.resize(std::min(n, codes_.size())); }

private:
    std::vector<std::uint16_t> codes_;
};

// A whole recording, read and checked.
struct Recording {
    TimeOfDay clock{};
    std::string programVersion;
    KeySequence keys;
};

// Reads a whole recording; throws FormatError at the first bad line or where
// the bound is passed.
Recording readRecording(std::istream& in, CutLine cut = CutLine::refuse);

}  // namespace con::recording
