// The recording format: what the writer writes the reader reads back, and
// every kind of bad file stops the reader at its line with a reason, quickly
// and without holding the file in memory.
#include <gtest/gtest.h>

#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "console/keys.hpp"
#include "console/recording.hpp"

namespace {

namespace rec = con::recording;

// An empty result from next() is the end of the recording. A FormatError passes straight through
// to the caller, and the keys gathered so far are lost with it.
std::vector<std::string> readAll(rec::Reader& reader) {
    std::vector<std::string> keys;
    while (auto key = reader.next()) keys.push_back(*key);
    return keys;
}

TEST(Recording, WrittenKeysReadBackInOrderWithTheClock) {
    // One digit in every field, so the header has to pad each with a zero: 7, 5, 3, 9 becomes
    // 07:05:03.09.
    const con::TimeOfDay clock{7, 5, 3, 9};
    const std::vector<std::string> keys = {"1", "K", con::keys::enter, " ", con::keys::up, "\x84", con::keys::esc};
    std::string text = rec::header("1.0.0", clock);
    for (const std::string& k : keys) text += rec::keyLine(k);
    // The prefix ends at Up; the lines for \x84 and Esc are checked only by reading them back.
    EXPECT_TRUE(text.starts_with("vimba-recording 1 vimba 1.0.0\nclock 07:05:03.09\n1\nK\nEnter\nSpace\nUp\n"));

    std::istringstream in(text);
    rec::Reader reader(in);
    // The constructor has already read the header and clock lines, so both are known before the
    // first next().
    EXPECT_EQ(reader.clock().hour, 7);
    EXPECT_EQ(reader.clock().minute, 5);
    EXPECT_EQ(reader.clock().second, 3);
    EXPECT_EQ(reader.clock().hundredth, 9);
    EXPECT_EQ(reader.programVersion(), "1.0.0");
    EXPECT_EQ(readAll(reader), keys);
}

TEST(Recording, SeveralKeysToALineAndBlankLinesAreRead) {
    std::istringstream in("vimba-recording 1 vimba 0.9\nclock 23:59:59\n6 6  Up\n\n5\n");
    rec::Reader reader(in);
    EXPECT_EQ(reader.clock().hundredth, 0);
    EXPECT_EQ(readAll(reader), (std::vector<std::string>{"6", "6", con::keys::up, "5"}));
    // A blank line gives no key but is counted: header 1, clock 2, three keys on 3, blank 4, the
    // last key on 5.
    EXPECT_EQ(reader.line(), 5u);
}

TEST(Recording, ClockTexts) {
    for (const char* good : {"00:00:00", "23:59:59.99", "10:20:30.40"}) EXPECT_TRUE(rec::parseClock(good)) << good;
    // Each field needs exactly two digits and must stay within 23, 59 and 59; hundredths may be
    // missing, but a dot must be followed by both digits.
    for (const char* bad : {"", "24:00:00", "10:60:00", "10:00:60", "1:02:03", "10:20:30.4", "10:20:30,40",
                            "10:20:30.", "10-20-30", "10:20:30.400", " 10:20:30", "aa:bb:cc"})
        EXPECT_FALSE(rec::parseClock(bad)) << bad;
    EXPECT_EQ(rec::clockText({9, 8, 7, 6}), "09:08:07.06");
}

struct BadFile {
    const char* label;
    std::string text;
    std::size_t line;
    const char* reason;  // part of the message
};

TEST(Recording, BadFilesStopAtTheirLine) {
    const std::string head = "vimba-recording 1 vimba 1.0.0\nclock 10:20:30.40\n";
    const BadFile cases[] = {
        {"empty", "", 1, "empty"},
        {"another header", "#!/bin/sh\necho hi\n", 1, "not a recording"},
        {"header with more words", "vimba-recording 1 vimba 1.0.0 x\nclock 10:20:30.40\n", 1, "not a recording"},
        {"another format version", "vimba-recording 2 vimba 1.0.0\nclock 10:20:30.40\n", 1, "format version 2"},
        {"no clock line", "vimba-recording 1 vimba 1.0.0\n", 2, "no clock line"},
        {"bad clock", "vimba-recording 1 vimba 1.0.0\nclock 10:20\n", 2, "clock HH:MM:SS.cc"},
        {"unknown key name", head + "6\nUp\nJump\n", 5, "unknown key name \"Jump\""},
        {"truncated last line", head + "6\nRig", 4, "cut off"},
        {"truncated key that is a name", head + "6\n6", 4, "cut off"},
        {"carriage returns", head + "6\r\n", 3, "unknown key name \"6\\x0D\""},
        {"overlong line", head + std::string(300, 'a') + "\n", 3, "longer than"},
    };
    for (const BadFile& c : cases) {
        std::istringstream in(c.text);
        try {
            // Inside the try together with readAll, because header faults are thrown by the
            // constructor and key faults by next().
            rec::Reader reader(in);
            readAll(reader);
            ADD_FAILURE() << c.label << ": read without complaint";
        } catch (const rec::FormatError& e) {
            EXPECT_EQ(e.line, c.line) << c.label;
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << c.label << ": " << e.what();
        }
    }
}

// 100 MB of junk made up as it is read, counting what the reader took.
class JunkBuffer : public std::streambuf {
public:
    explicit JunkBuffer(std::size_t size, char byte) : left_(size) { chunk_.assign(4096, byte); }
    // Counts what was handed to the stream, a chunk at a time, not what the reader used of it;
    // reading one byte already makes it 4096.
    std::size_t taken() const { return taken_; }

protected:
    // Called when the stream has used up its chunk. The same 4096 bytes are offered again each
    // time, so the size asked for costs no memory.
    int_type underflow() override {
        if (left_ == 0) return traits_type::eof();
        const std::size_t n = std::min(left_, chunk_.size());
        left_ -= n;
        taken_ += n;
        setg(chunk_.data(), chunk_.data(), chunk_.data() + n);
        // The conversion keeps a byte such as 0xFF from looking like the end of the file.
        return traits_type::to_int_type(chunk_[0]);
    }

private:
    std::string chunk_;
    std::size_t left_;
    std::size_t taken_ = 0;
};

TEST(Recording, AHundredMegabytesOfJunkAreRefusedAfterTheFirstLine) {
    // 'x' and '\0' make one line that never ends; '\n' makes a first line that is empty.
    for (const char byte : {'x', '\0', '\n'}) {
        JunkBuffer junk(100u << 20, byte);
        std::istream in(&junk);
        EXPECT_THROW(rec::Reader reader(in), rec::FormatError) << int(byte);
        // Two chunks out of 25600: the refusal may not depend on reading on to the end.
        EXPECT_LE(junk.taken(), 8192u) << int(byte);
    }
}

TEST(Recording, JunkAfterAGoodHeaderStopsAtTheFirstBadLine) {
    const std::string head = "vimba-recording 1 vimba 1.0.0\nclock 10:20:30.40\n6\n";
    std::istringstream in(head + std::string(1000, '@'));
    rec::Reader reader(in);
    EXPECT_EQ(reader.next(), "6");
    try {
        reader.next();
        ADD_FAILURE() << "junk read as keys";
    } catch (const rec::FormatError& e) {
        EXPECT_EQ(e.line, 4u);
    }
}

}  // namespace
