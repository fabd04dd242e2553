/*
 * Feeds terminal bytes to KeyDecoder and compares the key texts that come out. A table of cases
 * covers plain keys, escape sequences and UTF-8 characters, each fed in one piece and in two. The
 * later tests pass made-up times to feed and resolve, so no test has to sleep: feed takes bytes
 * with the time they were read, resolve gives up what has waited too long, and deadline tells when
 * that will be. Each decoder keeps its unfinished bytes between calls, so every case starts with a
 * new one and its times run forward. The last test checks that singleByteKeys agrees with what
 * feed then does.
 */
#include "console/key_decoder.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <vector>

#include "console/keys.hpp"

namespace {

using con::KeyDecoder;
using Keys = std::vector<std::string>;
namespace keys = con::keys;

struct Case {
    const char* name;
    std::string bytes;
    Keys expected;
};

// Builds a string from byte values, zero included. A key such as 0, 0x3B could not come from a
// plain literal, because the conversion to std::string would stop at the first zero.
std::string bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values) s += static_cast<char>(v);
    return s;
}

// Each case is fed whole, and also split at every position, since a read
// from the terminal can end anywhere inside a sequence.
const std::vector<Case> kCases = {
    {"plain letters and digits", "aZ7", {"a", "Z", "7"}},
    {"enter as CR and as LF", "\r\n", {keys::enter, keys::enter}},
    {"backspace as DEL and as BS", "\x7f\b", {keys::backspace, keys::backspace}},
    {"tab and ctrl letters pass through", "\t\x01", {"\t", "\x01"}},
    {"csi arrows", "\x1b[A\x1b[B\x1b[C\x1b[D", {keys::up, keys::down, keys::right, keys::left}},
    {"ss3 arrows", "\x1bOA\x1bOB\x1bOC\x1bOD", {keys::up, keys::down, keys::right, keys::left}},
    {"home and end in both forms", "\x1b[H\x1b[F\x1bOH\x1bOF\x1b[1~\x1b[4~\x1b[7~\x1b[8~",
     {keys::home, keys::end, keys::home, keys::end, keys::home, keys::end, keys::home, keys::end}},
    {"editing block", "\x1b[2~\x1b[3~\x1b[5~\x1b[6~", {keys::insert, keys::del, keys::pageUp, keys::pageDown}},
    {"F1-F4 as ss3", "\x1bOP\x1bOQ\x1bOR\x1bOS",
     {keys::function(1), keys::function(2), keys::function(3), keys::function(4)}},
    {"F1-F10 as csi tilde", "\x1b[11~\x1b[15~\x1b[17~\x1b[21~",
     {keys::function(1), keys::function(5), keys::function(6), keys::function(10)}},
    {"F1-F5 of the linux console", "\x1b[[A\x1b[[E", {keys::function(1), keys::function(5)}},
    {"modified keys give the plain key", "\x1b[1;5A\x1b[1;2D\x1b[3;5~\x1b[1;3P",
     {keys::up, keys::left, keys::del, keys::function(1)}},
    {"scan codes of F1 and F10", "\x1bOP\x1b[21~", {bytes({0, 0x3B}), bytes({0, 0x44})}},
    {"unknown csi swallowed whole", "a\x1b[99~b\x1b[?1;2cc\x1b[200~d", {"a", "b", "c", "d"}},
    {"unknown ss3 swallowed", "\x1bOzx", {"x"}},
    {"overlong parameters swallowed", "\x1b[1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1Ax", {"x"}},
    {"sequence cut by a control byte", "\x1b[1\r", {keys::enter}},
    {"sequence cut by a new escape", "\x1b[1\x1b[A", {keys::up}},
    {"esc then a letter is two keys", "\x1bq", {keys::esc, "q"}},
    {"two escs and an arrow", "\x1b\x1b[A", {keys::esc, keys::up}},
    {"a umlaut and friends to code page 437", "\xc3\xa4\xc3\x84\xc3\xb6\xe2\x96\x91", {"\x84", "\x8e", "\x94", "\xb0"}},
    {"a smiling face typed is byte 1", "\xe2\x98\xba", {"\x01"}},
    {"characters outside the code page dropped", "\xe2\x82\xacx\xf0\x9f\x98\x80y", {"x", "y"}},
    {"malformed utf-8 dropped", "\x80x\xc3y\xe2\x96z\xc0\xafw\xed\xa0\x80v", {"x", "y", "z", "w", "v"}},
    {"nul is the PC's ctrl+@", std::string(1, '\0'), {bytes({0, 3})}},
};

// googletest finds this by argument-dependent lookup and prints the case's name in a failure
// instead of the raw bytes of the struct.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class KeyDecoding : public ::testing::TestWithParam<Case> {};

TEST_P(KeyDecoding, WholeAndSplitAtEveryByte) {
    const Case& c = GetParam();
    KeyDecoder whole;
    EXPECT_EQ(whole.feed(c.bytes, 0.0), c.expected);
    // Holds for the whole table: a case must end with nothing pending, so one ending in a lone Esc
    // does not belong in it.
    EXPECT_FALSE(whole.deadline());
    // Both parts are non-empty, so a one-byte case is not split at all. ESC [ A is cut after byte
    // 1 and after byte 2. Both parts are fed at time 0.0, so no wait runs out between them and an
    // Esc at the cut must be held back rather than returned.
    for (std::size_t cut = 1; cut < c.bytes.size(); ++cut) {
        KeyDecoder split;
        Keys got = split.feed(std::string_view(c.bytes).substr(0, cut), 0.0);
        const Keys rest = split.feed(std::string_view(c.bytes).substr(cut), 0.0);
        got.insert(got.end(), rest.begin(), rest.end());
        EXPECT_EQ(got, c.expected) << "split after byte " << cut;
    }
}

// googletest accepts only letters, digits and underscores in these names, so "csi arrows" becomes
// csi_arrows. Names must still differ after the replacement.
INSTANTIATE_TEST_SUITE_P(Table, KeyDecoding, ::testing::ValuesIn(kCases), [](const auto& info) {
    std::string name = info.param.name;
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
});

TEST(KeyDecoderEscape, LoneEscWaitsForTheTimeout) {
    KeyDecoder d;
    // The x is returned at once, while the Esc stays behind because a sequence could follow it.
    EXPECT_TRUE(d.feed("x\x1b", 0.0) == Keys{"x"});
    EXPECT_TRUE(d.deadline());
    EXPECT_EQ(d.resolve(1.0), Keys{keys::esc});
    EXPECT_FALSE(d.deadline());
    // The Esc was handed out by the first resolve and must not come a second time.
    EXPECT_TRUE(d.resolve(2.0).empty());
    EXPECT_EQ(d.feed("[A", 2.0), (Keys{"[", "A"})) << "after the timeout the bytes are plain keys";
}

TEST(KeyDecoderEscape, ASequenceWhoseRestComesInTimeIsOneKey) {
    KeyDecoder d;
    EXPECT_TRUE(d.feed("\x1b[1;5", 0.0).empty());
    EXPECT_TRUE(d.resolve(0.01).empty());
    // The kept bytes and this one together make ESC [ 1 ; 5 B, and the modifier 5 is ignored,
    // which leaves plain Down.
    EXPECT_EQ(d.feed("B", 0.02), Keys{keys::down});
}

// An unfinished sequence (Alt+[ sends ESC [, Alt+O sends ESC O) is given up
// the lone-Esc time after its last byte, and a sequence longer than any key's
// after 64 bytes; the bytes after it are keys again.
TEST(KeyDecoderEscape, UnfinishedOrOverlongSequencesAreGivenUp) {
    // The steps at 0.8, 1.6 and 2.4 waits go past one wait in total but never between two bytes.
    // They pass only if each byte starts the wait anew.
    constexpr double wait = KeyDecoder::kLoneEscSeconds;
    struct Step {
        std::string bytes;
        double at;
        // The keys from resolve and feed of this step together.
        Keys expected;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    // With ESC [ in front this makes 64 bytes. A letter may still end the sequence there, but one
    // more digit breaks it off, and that digit is already a key.
    const std::string digits62(62, '1');
    // Of the 120,000 digits the first 62 are swallowed with the sequence and the other 119,938
    // come out as keys, followed by the q.
    Keys flood(120'000 - 62, "1");
    flood.push_back("q");
    const Case cases[] = {
        {"csi then digits later", {{"\x1b[", 0.0, {}}, {"12", 1.0, {"1", "2"}}}},
        {"ss3 then digits later", {{"\x1bO", 0.0, {}}, {"3", 1.0, {"3"}}}},
        {"linux console F-key prefix then later", {{"\x1b[[", 0.0, {}}, {"A", 1.0, {"A"}}}},
        {"parameters then later", {{"\x1b[1;5", 0.0, {}}, {"B", 1.0, {"B"}}}},
        {"each byte in time keeps it open",
         {{"\x1b[", 0.0, {}}, {"1", wait * 0.8, {}}, {"5", wait * 1.6, {}}, {"~", wait * 2.4, {keys::function(5)}}}},
        {"64 bytes is still a sequence", {{"\x1b[" + digits62 + "A", 0.0, {}}, {"x", 0.0, {"x"}}}},
        {"the 65th byte is a key again", {{"\x1b[" + digits62 + "12A", 0.0, {"1", "2", "A"}}}},
        {"120 KB of sequence then a letter", {{"\x1b[" + std::string(120'000, '1') + "q", 0.0, flood}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KeyDecoder d;
        for (const Step& step : c.steps) {
            // Time is moved on before the new bytes go in, so that a stale sequence is dropped
            // first. After ESC [ at 0.0, resolve at 1.0 returns nothing and the "12" is then two
            // plain keys.
            Keys got = d.resolve(step.at);
            const Keys fed = d.feed(step.bytes, step.at);
            got.insert(got.end(), fed.begin(), fed.end());
            EXPECT_EQ(got, step.expected) << "at " << step.at;
        }
    }
}

// The Esc is alone once the lone-Esc time has passed since it was read, and
// not a moment before; a byte within that time makes it part of a sequence.
TEST(KeyDecoderEscape, DeadlineIsTheLoneEscTimeAfterTheEsc) {
    constexpr double wait = KeyDecoder::kLoneEscSeconds;
    KeyDecoder d;
    EXPECT_FALSE(d.deadline()) << "nothing pending at the start";
    EXPECT_TRUE(d.feed("a", 5.0) == Keys{"a"});
    EXPECT_FALSE(d.deadline()) << "a plain key waits on no time";
    EXPECT_TRUE(d.feed("\x1b", 10.0).empty());
    ASSERT_TRUE(d.deadline());
    EXPECT_DOUBLE_EQ(*d.deadline(), 10.0 + wait);
    EXPECT_TRUE(d.resolve(10.0 + wait * 0.9).empty()) << "too early";
    EXPECT_TRUE(d.deadline()) << "still pending";
    // The limit is inclusive: at exactly the time that deadline gave, the Esc is already a key.
    EXPECT_EQ(d.resolve(10.0 + wait), Keys{keys::esc});

    KeyDecoder quick;
    EXPECT_TRUE(quick.feed("\x1b", 20.0).empty());
    EXPECT_EQ(quick.feed("[A", 20.0 + wait * 0.5), Keys{keys::up}) << "the rest came in time";
    EXPECT_FALSE(quick.deadline());
    // Long after the wait nothing may follow, since the Esc was used up as part of Up.
    EXPECT_TRUE(quick.resolve(30.0).empty());

    KeyDecoder twice;
    EXPECT_EQ(twice.feed("\x1b\x1b", 40.0), Keys{keys::esc}) << "a second Esc ends the first";
    ASSERT_TRUE(twice.deadline());
    EXPECT_DOUBLE_EQ(*twice.deadline(), 40.0 + wait);
}

// The bytes a terminal with a full queue counts without decoding: each is
// one key, and decoding them leaves nothing pending.
TEST(KeyDecoder, SingleByteKeysAreOneKeyEachWhateverFollows) {
    struct Case {
        const char* what;
        std::string pending;  // fed first
        std::string bytes;
        // How many bytes at the front of bytes are keys by themselves, given what is already
        // pending.
        std::size_t single;
    };
    const Case cases[] = {
        {"letters up to an Esc", "", "abc\x1b[A", 3},
        {"Enter, Backspace, Ctrl+@ and a control byte", "", std::string("\r\x7f\0\x01x", 5), 5},
        {"letters up to a UTF-8 character", "", "a\xc3\xa4", 1},
        {"nothing while a sequence is pending", "\x1b", "[A", 0},
        {"nothing while a character is pending", "\xc3", "\xa4" "b", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KeyDecoder d;
        d.feed(c.pending, 0.0);
        // Has to be asked before the bytes are fed, because the answer depends on what the decoder
        // holds at that moment.
        const std::size_t n = d.singleByteKeys(c.bytes);
        EXPECT_EQ(n, c.single);
        // With an Esc pending the count is 0 and the decoder still has a deadline, so the checks
        // below would not hold.
        if (n == 0) continue;
        // Counts keys and not characters: the zero byte is one key although its text is two bytes
        // long.
        EXPECT_EQ(d.feed(c.bytes.substr(0, n), 0.0).size(), n);
        EXPECT_FALSE(d.deadline()) << "nothing pending after them";
    }
}

}  // namespace
