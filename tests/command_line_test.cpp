// The one reader of every program's command line: what each spelling
// becomes, and which of help and version a line asks for.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "console/command_line.hpp"

namespace {

using Args = std::vector<std::string_view>;
using con::Takes;

constexpr con::Option kOptions[] = {
    {"--help", Takes::nothing, 'h'}, {"--version", Takes::nothing, 'V'}, {"--force"},
    {"--clock", Takes::value},       {"--dump", Takes::value},           {"--resume", Takes::optionalValue},
};

// One word per argument: "--name", "--name=value", "?typed" for an unknown
// option, "!--name" for a missing value, "operand" and "after:operand".
std::vector<std::string> read(const Args& args) {
    std::vector<std::string> out;
    for (const con::Argument& a : con::readCommandLine(args, kOptions)) {
        using Kind = con::Argument::Kind;
        switch (a.kind) {
            case Kind::option:
                out.push_back(std::string(a.name) + (a.hasValue ? "=" + std::string(a.value) : ""));
                break;
            case Kind::unknown: out.push_back("?" + std::string(a.name)); break;
            case Kind::missingValue: out.push_back("!" + std::string(a.name)); break;
            case Kind::operand: out.push_back((a.afterEnd ? "after:" : "") + std::string(a.value)); break;
        }
    }
    return out;
}

TEST(CommandLine, EverySpellingIsReadAsTheTableSays) {
    const struct {
        Args given;
        std::vector<std::string> read;
    } cases[] = {
        {{"-h", "-V", "--force"}, {"--help", "--version", "--force"}},
        {{"--clock", "10:20:30"}, {"--clock=10:20:30"}},
        {{"--clock=10:20:30"}, {"--clock=10:20:30"}},
        {{"--dump=a=b"}, {"--dump=a=b"}},
        // A value is the next argument whatever it looks like.
        {{"--clock", "-h", "-V"}, {"--clock=-h", "--version"}},
        {{"--dump", "--clock=1"}, {"--dump=--clock=1"}},
        // No value, or an empty one.
        {{"--clock"}, {"!--clock"}},
        {{"--clock", ""}, {"!--clock"}},
        {{"--clock="}, {"!--clock"}},
        // An optional value is never an option.
        {{"--resume"}, {"--resume"}},
        {{"--resume", "g.rec", "x"}, {"--resume=g.rec", "x"}},
        {{"--resume", "-h"}, {"--resume", "--help"}},
        {{"--resume="}, {"--resume="}},
        // What is not in the table, or gives a value to an option without one.
        {{"--force=yes", "--bogus=1", "-x", "-hV", "--help=1"}, {"?--force=yes", "?--bogus=1", "?-x", "?-hV", "?--help=1"}},
        {{"-", "file", ""}, {"-", "file", ""}},
        // After "--" every argument is an operand.
        {{"-h", "--", "-h", "--clock=1", "--", "-"}, {"--help", "after:-h", "after:--clock=1", "after:--", "after:-"}},
    };
    for (const auto& c : cases) EXPECT_EQ(read(c.given), c.read) << c.given.front();
}

TEST(CommandLine, HelpWinsOverVersionAndEitherOverTheRestOfTheLine) {
    const struct {
        Args given;
        con::Asked asked;
    } cases[] = {
        {{}, con::Asked::run},
        {{"--bogus", "--version", "-h"}, con::Asked::help},
        {{"-V", "--clock"}, con::Asked::version},
        {{"--clock", "--help"}, con::Asked::run},
        {{"--", "--help"}, con::Asked::run},
    };
    for (const auto& c : cases)
        EXPECT_EQ(con::askedFor(con::readCommandLine(c.given, kOptions)), c.asked) << testing::PrintToString(c.given);
}

}  // namespace
