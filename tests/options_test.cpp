// vimba's command line: what each accepted line means, and the lines that
// are refused with the argument named.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/options.hpp"

namespace {

using game::Options;
using Action = Options::Action;

// Checks how game::parseOptions turns a list of arguments into an Options value or throws
// game::OptionError. The list holds no program name, so an empty one is a plain start. parse lets
// each case be written as a brace list of literals. The first test reads fields of accepted lines;
// the second walks a table of refused lines and looks for a piece of text in the message. The
// tests share no state.
Options parse(std::vector<std::string_view> args) { return game::parseOptions(args); }

TEST(Options, AcceptedLines) {
    EXPECT_EQ(parse({}).action, Action::play);
    EXPECT_EQ(parse({"--help"}).action, Action::help);
    EXPECT_EQ(parse({"--version"}).action, Action::version);
    // Help wins even after an argument that is refused when it stands alone, as the first row of
    // the refused table shows.
    EXPECT_EQ(parse({"--bogus", "--help"}).action, Action::help);

    const Options seeded = parse({"--clock", "10:20:30.40"});
    // The clock is optional, so the test stops here if it is empty rather than dereference it
    // below.
    ASSERT_TRUE(seeded.clock);
    EXPECT_EQ(seeded.clock->hour, 10);
    EXPECT_EQ(seeded.clock->hundredth, 40);
    // The hundredths may be left out and then count as 0; hours, minutes and seconds may not,
    // since 10:20 is refused below.
    EXPECT_EQ(parse({"--clock", "10:20:30"}).clock->hundredth, 0);

    // --force is accepted here because --record is given too; alone it is refused.
    const Options rec = parse({"--record", "game.rec", "--force", "--clock", "01:02:03"});
    EXPECT_EQ(rec.action, Action::play);
    EXPECT_EQ(rec.recordFile, "game.rec");
    EXPECT_TRUE(rec.force);
    EXPECT_TRUE(rec.clock);

    const Options replay = parse({"--replay", "game.rec", "--to-end"});
    EXPECT_EQ(replay.action, Action::replay);
    EXPECT_EQ(replay.replayFile, "game.rec");
    EXPECT_TRUE(replay.toEnd);
    EXPECT_TRUE(parse({"--no-record"}).noRecord);
    // The file after --resume may be left out, unlike the one after --record, and the action is
    // still resume.
    const Options resumeNewest = parse({"--resume"});
    EXPECT_EQ(resumeNewest.action, Action::resume);
    EXPECT_EQ(resumeNewest.resumeFile, "");
    EXPECT_EQ(parse({"--resume", "game.rec"}).resumeFile, "game.rec");
    EXPECT_EQ(parse({"--record-fd", "4", "--clock", "01:02:03"}).recordDescriptor, 4);
    const Options resumeHeld = parse({"--resume-fd=4", "--lang", "en"});
    EXPECT_EQ(resumeHeld.action, Action::resume);
    EXPECT_EQ(resumeHeld.resumeDescriptor, 4);
    EXPECT_EQ(parse({"--scores"}).action, Action::scores);
    EXPECT_EQ(parse({"--lang", "en", "--scores"}).language, con::Language::english);
    EXPECT_EQ(parse({"--scores", "--lang=en"}).action, Action::scores);

    const Options dump = parse({"--replay", "g", "--dump", "out"});
    EXPECT_EQ(dump.dumpDirectory, "out");
    // Without --dump-limit the limit is 10,000 screens. The next check shows that this is a
    // default and not a ceiling, as 250,000 is accepted.
    EXPECT_EQ(dump.dumpLimit, 10'000u);
    EXPECT_EQ(parse({"--replay", "g", "--dump", "out", "--dump-limit", "250000"}).dumpLimit, 250'000u);

    EXPECT_EQ(parse({"-h"}).action, Action::help);
    EXPECT_EQ(parse({"-V"}).action, Action::version);
    EXPECT_EQ(parse({"--clock=10:20:30.40"}).clock->hundredth, 40);
    // Only the first equals sign parts the option from its value: --record=a=b.rec gives the file
    // a=b.rec.
    const Options joined = parse({"--record=a=b.rec", "--clock=01:02:03"});
    EXPECT_EQ(joined.recordFile, "a=b.rec");
    EXPECT_EQ(joined.clock->hour, 1);
    EXPECT_EQ(parse({"--replay=g", "--dump=out", "--dump-limit=7"}).dumpLimit, 7u);
    EXPECT_EQ(parse({"--lang", "en"}).language, con::Language::english);
    EXPECT_EQ(parse({"--lang=fi", "--replay", "g"}).language, con::Language::finnish);
    // The language stays empty when no --lang is given, so a caller can tell that from an explicit
    // choice.
    EXPECT_FALSE(parse({}).language);
}

TEST(Options, RefusedLinesNameWhatIsWrong) {
    const struct {
        std::vector<std::string_view> args;
        // A part of the message, not the whole: the option, its bad value or a phrase such as
        // "only one".
        const char* named;
    } cases[] = {
        {{"--bogus"}, "--bogus"},
        {{"game.rec"}, "game.rec"},
        {{"--clock"}, "--clock"},
        {{"--clock", "25:00:00"}, "25:00:00"},
        {{"--clock", "10:20"}, "10:20"},
        {{"--clock="}, "--clock"},
        {{"--force=1", "--record", "r"}, "--force=1"},
        {{"--record"}, "--record"},
        {{"--record", ""}, "--record"},
        {{"--force"}, "--force"},
        {{"--replay", "g", "--clock", "10:20:30"}, "--clock"},
        {{"--replay", "g", "--record", "h"}, "--record"},
        {{"--to-end"}, "--to-end"},
        {{"--dump", "d"}, "--dump"},
        {{"--replay", "g", "--dump", "d", "--to-end"}, "--to-end"},
        {{"--replay", "g", "--dump-limit", "5"}, "--dump-limit"},
        {{"--replay", "g", "--dump", "d", "--dump-limit", "0"}, "--dump-limit"},
        {{"--replay", "g", "--dump", "d", "--dump-limit", "5x"}, "5x"},
        {{"--replay", "g", "--dump", "d", "--dump-limit", "-1"}, "-1"},
        {{"--no-record", "--record", "f"}, "--no-record"},
        {{"--resume", "g", "--clock", "10:20:30"}, "--clock"},
        {{"--resume", "--record", "f"}, "--record"},
        {{"--resume", "g", "--replay", "h"}, "only one"},
        {{"--resume", "g", "h"}, "unknown argument: h"},
        {{"--scores", "--no-record"}, "--scores"},
        {{"--record-fd", "2"}, "--record-fd"},
        {{"--record-fd", "4x"}, "4x"},
        {{"--record-fd", "4", "--record", "f"}, "--record-fd"},
        {{"--record-fd", "4", "--no-record"}, "--no-record"},
        {{"--resume-fd", "4", "--record-fd", "5"}, "--record"},
        {{"--resume-fd", "4", "--resume", "g"}, "only one"},
        {{"--resume-fd"}, "--resume-fd"},
        // What is quoted back cannot drive the terminal.
        {{"--\x1b]0;x\x07"}, "--\\x1B]0;x\\x07"},
    };
    for (const auto& c : cases) {
        try {
            parse(c.args);
            // Reached only when parse returned without throwing. The failure is not fatal, so the
            // remaining rows are still tried.
            ADD_FAILURE() << "accepted: " << c.named;
        } catch (const game::OptionError& e) {
            // A substring search, so a short text also matches a longer option: a row that expects
            // --record is met by a message naming --record-fd.
            EXPECT_NE(std::string(e.what()).find(c.named), std::string::npos) << e.what();
        }
    }
}

}  // namespace
