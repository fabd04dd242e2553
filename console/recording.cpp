// Writing and reading the recording format. The reader takes nothing on
// trust: a header of another format or version, a line cut off without its
// line feed, an overlong line or an unknown key name stops it with the line.
#include "recording.hpp"

#include <cstdio>

#include "key_names.hpp"
#include "printable.hpp"

namespace con::recording {

namespace {

std::optional<int> twoDigits(std::string_view text, std::size_t at, int max) {
    // Both digits must lie inside the text before either is read.
    if (at + 2 > text.size()) return std::nullopt;
    const char a = text[at];
    const char b = text[at + 1];
    if (a < '0' || a > '9' || b < '0' || b > '9') return std::nullopt;
    const int value = (a - '0') * 10 + (b - '0');
    if (value > max) return std::nullopt;
    return value;
}

// The words of a line, split at single spaces.
std::string_view nextWord(std::string_view text, std::size_t& pos) {
    while (pos < text.size() && text[pos] == ' ') ++pos;
    const std::size_t start = pos;
    while (pos < text.size() && text[pos] != ' ') ++pos;
    // An empty word means that nothing but spaces was left; callers use it as the end of the line.
    return text.substr(start, pos - start);
}

// A line quoted for an error message, shortened and made printable.
std::string shown(std::string_view text) {
    constexpr std::size_t kShown = 40;
    // The cut comes before the escaping, so 40 counts input bytes; the result can be longer, as
    // one escaped byte takes four characters.
    std::string out = printable(text.substr(0, kShown));
    if (text.size() > kShown) out += "...";
    return out;
}

}  // namespace

std::optional<TimeOfDay> parseClock(std::string_view text) {
    // The length is settled first, which keeps the fixed positions 2, 5 and 8 inside the text.
    // "07:05:09" gives hundredth 0 and "07:05:09.50" gives 50.
    if (text.size() != 8 && text.size() != 11) return std::nullopt;
    if (text[2] != ':' || text[5] != ':') return std::nullopt;
    const auto h = twoDigits(text, 0, 23);
    const auto m = twoDigits(text, 3, 59);
    const auto s = twoDigits(text, 6, 59);
    if (!h || !m || !s) return std::nullopt;
    int hundredth = 0;
    if (text.size() == 11) {
        const auto c = text[8] == '.' ? twoDigits(text, 9, 99) : std::nullopt;
        if (!c) return std::nullopt;
        hundredth = *c;
    }
    return TimeOfDay{*h, *m, *s, hundredth};
}

std::string clockText(const TimeOfDay& t) {
    char text[16];
    // The remainders hold each field to two digits, so the text fits the buffer whatever the
    // fields contain.
    std::snprintf(text, sizeof text, "%02d:%02d:%02d.%02d", t.hour % 100, t.minute % 100, t.second % 100,
                  t.hundredth % 100);
    return text;
}

std::string header(std::string_view programVersion, const TimeOfDay& clock) {
    return std::string(kFormatName) + " " + std::to_string(kFormatVersion) + " vimba " + std::string(programVersion) +
           "\nclock " + clockText(clock) + "\n";
}

std::string keyLine(std::string_view key) { return keyName(key) + "\n"; }

// Both header lines are checked here, so a Reader that exists has a valid clock and stands before
// the first key line.
Reader::Reader(std::istream& in, CutLine cut) : in_(in), cut_(cut) {
    std::string line;
    if (!readLine(line)) throw FormatError(1, "empty file, not a recording");
    std::size_t pos = 0;
    const std::string_view words = line;
    const std::string_view format = nextWord(words, pos);
    const std::string_view version = nextWord(words, pos);
    const std::string_view program = nextWord(words, pos);
    const std::string_view programVersion = nextWord(words, pos);
    // The last test refuses anything after the fourth word, even a single trailing space, since
    // nextWord stops in front of it.
    if (format != kFormatName || program != "vimba" || programVersion.empty() || pos != words.size())
        throw FormatError(1, "not a recording (the header is \"" + shown(line) + "\")");
    // The version is compared only once the line is known to be a recording's header, so a foreign
    // file is not reported as a wrong version.
    if (version != std::to_string(kFormatVersion))
        throw FormatError(1, "format version " + shown(version) + "; this vimba reads version " +
                                 std::to_string(kFormatVersion));
    // programVersion is a view into line, which the next readLine overwrites, so it has to be
    // taken now.
    programVersion_ = programVersion;

    if (!readLine(line)) throw FormatError(2, "no clock line");
    const std::optional<TimeOfDay> clock =
        line.starts_with("clock ") ? parseClock(std::string_view(line).substr(6)) : std::nullopt;
    if (!clock) throw FormatError(2, "expected \"clock HH:MM:SS.cc\", found \"" + shown(line) + "\"");
    clock_ = *clock;
}

// False means that no further complete line exists. A last line without a line feed either ends
// the reading or throws, depending on cut_.
bool Reader::readLine(std::string& line) {
    line.clear();
    for (;;) {
        const int c = in_.get();
        if (c == std::char_traits<char>::eof()) {
            if (line.empty()) return false;
            // Only a key line may be cut off and dropped; a header never.
            if (cut_ == CutLine::drop && line_ >= 2) return false;
            throw FormatError(line_ + 1, "cut off: the last line has no line end");
        }
        // Counts across the whole input, line feeds included, so many short lines meet the limit
        // too.
        if (++bytes_ > kLargestRecording)
            throw FormatError(line_ + 1, "longer than " + std::to_string(kLargestRecording >> 20) +
                                             " MiB, more than a recording holds");
        if (c == '\n') break;
        // Tested after the line feed check, so a line of exactly kLongestLine bytes passes and
        // only one byte more is refused.
        if (line.size() == kLongestLine)
            throw FormatError(line_ + 1, "line longer than " + std::to_string(kLongestLine) + " bytes");
        line += static_cast<char>(c);
    }
    // line_ counts finished lines; errors raised above, while a line is still being read,
    // therefore name line_ + 1.
    ++line_;
    return true;
}

// text_ and pos_ keep the place between calls, so a line with several names yields one key per
// call. Lines that are empty or hold only spaces are passed over.
std::optional<std::string> Reader::next() {
    for (;;) {
        const std::string_view name = nextWord(text_, pos_);
        if (!name.empty()) {
            if (std::optional<std::string> key = keyFromName(name)) return key;
            throw FormatError(line_, "unknown key name \"" + shown(name) + "\"");
        }
        if (!readLine(text_)) return std::nullopt;
        pos_ = 0;
    }
}

void KeySequence::push_back(std::string_view key) {
    // The key must not be empty, as back() needs a last byte.
    const auto last = static_cast<unsigned char>(key.back());
    // One-byte keys keep their value, 0 to 255, and extended keys are stored as 256 plus the scan
    // code: keys::up, with 'H' (72), becomes 328. The ranges do not overlap, so operator[] can
    // tell them apart.
    codes_.push_back(static_cast<std::uint16_t>(key.size() == 1 ? last : 256 + last));
}

std::string KeySequence::operator[](std::size_t index) const {
    const std::uint16_t code = codes_[index];
    if (code < 256) return std::string(1, static_cast<char>(code));
    // Built from a list of two characters, so the leading zero byte stays part of the string
    // instead of ending it.
    return {'\0', static_cast<char>(code - 256)};
}

Recording readRecording(std::istream& in, CutLine cut) {
    Reader reader(in, cut);
    // The keys start empty and stay so for a recording that has only its header. A FormatError
    // from next() passes through, so no partly read recording is returned.
    Recording r{reader.clock(), reader.programVersion(), {}};
    while (const std::optional<std::string> key = reader.next()) r.keys.push_back(*key);
    return r;
}

}  // namespace con::recording
