// The usual spellings of a command line and what each becomes.
#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "console/command_line.hpp"

namespace {

using Args = std::vector<std::string_view>;

TEST(CommandLine, UsualSpellingsBecomeTheProgramsOwn) {
    const struct {
        Args given;
        Args expected;
    } cases[] = {
        {{"-h"}, {"--help"}},
        {{"-V"}, {"--version"}},
        {{"--clock=10:20:30"}, {"--clock", "10:20:30"}},
        {{"--clock="}, {"--clock", ""}},
        {{"--dump=a=b"}, {"--dump", "a=b"}},
        // Only options that take a value are split; the rest are the
        // parser's to refuse.
        {{"--force=yes"}, {"--force=yes"}},
        {{"--bogus=1"}, {"--bogus=1"}},
        {{"-x", "-hV"}, {"-x", "-hV"}},
        // An option's value and everything after "--" stay as typed.
        {{"--clock", "-h", "-V"}, {"--clock", "-h", "--version"}},
        {{"--dump", "--clock=1"}, {"--dump", "--clock=1"}},
        {{"-h", "--", "-h", "--clock=1"}, {"--help", "--", "-h", "--clock=1"}},
        {{"--clock"}, {"--clock"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(con::usualArguments(c.given, {"--clock", "--dump"}), c.expected) << c.given.front();
    }
}

}  // namespace
