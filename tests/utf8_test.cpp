// The UTF-8 decoder on the forms the standard allows and the ones it does not.
#include "console/utf8.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using Status = con::Utf8Char::Status;

TEST(Utf8, DecodesOneCharacterAtTheStart) {
    struct Case {
        std::string bytes;
        Status status;
        char32_t codePoint;
        // Bytes the result covers. When a wrong byte breaks a sequence it is not counted, so E2 96
        // x gives 2 and leaves x to be decoded next.
        std::size_t size;
    };
    // Bytes that cannot start a character (80, C1, F5, FF) are invalid with size 1. Sequences of
    // the right shape but a forbidden value count in full: the overlong E0 80 80, the surrogate ED
    // A0 80, and F4 90 80 80, which lies just above 10FFFF. A sequence merely cut short is
    // incomplete, not invalid.
    const Case cases[] = {
        {"a", Status::complete, U'a', 1},
        {"ab", Status::complete, U'a', 1},
        {"\xc3\xa4x", Status::complete, 0xE4, 2},
        {"\xe2\x96\x91", Status::complete, 0x2591, 3},
        {"\xf0\x9f\x98\x80", Status::complete, 0x1F600, 4},
        {"\xf4\x8f\xbf\xbf", Status::complete, 0x10FFFF, 4},
        {"\xc3", Status::incomplete, 0, 1},
        {"\xe2\x96", Status::incomplete, 0, 2},
        {"\x80", Status::invalid, 0, 1},
        {"\xc1\xbf", Status::invalid, 0, 1},
        {"\xf5\x80\x80\x80", Status::invalid, 0, 1},
        {"\xff", Status::invalid, 0, 1},
        {"\xc3x", Status::invalid, 0, 1},
        {"\xe2\x96x", Status::invalid, 0, 2},
        {"\xe0\x80\x80", Status::invalid, 0, 3},
        {"\xed\xa0\x80", Status::invalid, 0, 3},
        {"\xf4\x90\x80\x80", Status::invalid, 0, 4},
    };
    for (const Case& c : cases) {
        // PrintToString escapes bytes that are not printable, so the trace of a failing case stays
        // readable.
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        const con::Utf8Char got = con::decodeUtf8(c.bytes);
        EXPECT_EQ(got.status, c.status);
        EXPECT_EQ(got.size, c.size);
        EXPECT_EQ(static_cast<unsigned>(got.codePoint), static_cast<unsigned>(c.codePoint));
    }
}

}  // namespace
