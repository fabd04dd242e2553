// The command line is read in one pass; combinations that make no sense
// (a replay with a start clock, --force without --record) are errors.
#include "options.hpp"

#include <charconv>
#include <vector>

#include "console/command_line.hpp"
#include "console/printable.hpp"
#include "console/recording.hpp"

namespace game {

// Adjacent literals join into one string with no line feed in it, whereas kHelp carries its own
// line feeds to the end. An option added or renamed has to be changed here, in kHelp, in kOptions
// and in the branches of parseOptions, since nothing ties the four together.
const std::string_view kUsage =
    "usage: vimba [--lang fi|en] [--clock HH:MM:SS[.cc]] [--record FILE [--force] | --record-fd N | --no-record]"
    " | [--lang fi|en] --resume [FILE] | [--lang fi|en] --resume-fd N | [--lang fi|en] --replay FILE [--to-end | --dump DIR [--dump-limit N]]"
    " | [--lang fi|en] --scores | --help | --version";

// The 10000 screens named under --dump repeat the default of Options::dumpLimit, so the two must
// change together.
const std::string_view kHelp =
    "vimba: a turn-based dungeon game for an 80x25 text screen, in Finnish or English.\n"
    "\n"
    "usage: vimba [--lang fi|en] [--clock HH:MM:SS[.cc]] [--record FILE [--force] | --record-fd N | --no-record]\n"
    "       vimba [--lang fi|en] --resume [FILE] | --resume-fd N\n"
    "       vimba [--lang fi|en] --replay FILE [--to-end | --dump DIR [--dump-limit N]]\n"
    "       vimba [--lang fi|en] --scores\n"
    "       vimba -h | --help | -V | --version\n"
    "\n"
    "  --lang en       every text of the game in English (the default is fi, Finnish)\n"
    "  --clock T       start as if the clock said T: the same time and keys give the same game\n"
    "  --record FILE   record the game in FILE instead of the state folder, key by key as it\n"
    "                  is played (a new file; --force replaces one once the game has begun)\n"
    "  --record-fd N   record the game in the file open as descriptor N (for a program that\n"
    "                  runs the game and keeps the file where the game cannot reach it)\n"
    "  --no-record     keep no recording of this game\n"
    "  --resume FILE   go on with the game recorded in FILE where it stopped (Esc, a closed\n"
    "                  terminal, a signal, a crash), appending to FILE; the game is the one it\n"
    "                  would have been unbroken. Without FILE: the newest unfinished kept game\n"
    "  --resume-fd N   the same for the recording open as descriptor N, for reading and\n"
    "                  writing; it is continued in place\n"
    "  --replay FILE   show a recorded game (of at most 64 MiB); --to-end without pauses,\n"
    "                  leaving the last picture\n"
    "  --dump DIR      replay without a terminal, writing the screen after each key into DIR,\n"
    "                  at most 10000 screens (--dump-limit N: at most N)\n"
    "  --scores        the kept games as a table, best first, every figure from a replay\n"
    "An option's value may also follow an equals sign: --clock=10:20:30.\n"
    "\n"
    "Every game is kept, one recording each, in $XDG_STATE_HOME/vimba (by default\n"
    "~/.local/state/vimba). After a game one line says how it ended and, unless it ended\n"
    "in death or victory, the command that continues it.\n"
    "\n"
    "Keys in the game: 8 4 6 2 or the arrows move (into a monster: attack), 5 or . waits,\n"
    "a shoots, k kicks, s or z casts a spell, u uses an item, , picks up, j yoga, t mood,\n"
    "? or F1 shows the keys and the legend (monsters, items, spells), Esc quits at once.\n"
    "Level-up: I, D, H or S.\n"
    "Keys in a replay: space pauses and resumes, + and - change the speed, . or Right one\n"
    "key on, , or Left one key back, Home and End to the start and the end, g and a number\n"
    "and Enter to that key, q or Esc leaves. With 25 rows, row 25 says where it stands.\n"
    "\n"
    "Environment: VIMBA_LANG = fi or en, when --lang is not given.\n"
    "             VIMBA_SOUND = auto, off, on, bell (the terminal's bell for a wrong key)\n"
    "             or wav:PATH; fd:N writes each tone as a line to descriptor N.\n"
    "             XDG_STATE_HOME: where the games are kept.\n"
    "             VIMBA_END_LINE = off: no line after the game (for a program that\n"
    "             runs the game and says itself how it ended).\n"
    "             VIMBA_COMMAND: the command named in that line instead of vimba.\n"
    "Manual: man 6 vimba\n";

namespace {

// What readCommandLine accepts, and whether a value follows. An entry here also needs a branch in
// parseOptions: the chain there has no final else, so a name without one would be accepted and do
// nothing. --help and --version have no branch because askedFor answers them before the loop.
constexpr con::Option kOptions[] = {
    {"--help", con::Takes::nothing, 'h'},   {"--version", con::Takes::nothing, 'V'},
    {"--clock", con::Takes::value},         {"--record", con::Takes::value},
    {"--record-fd", con::Takes::value},     {"--resume-fd", con::Takes::value},
    {"--force"},                            {"--no-record"},
    {"--resume", con::Takes::optionalValue}, {"--scores"},
    {"--replay", con::Takes::value},        {"--lang", con::Takes::value},
    {"--to-end"},                           {"--dump", con::Takes::value},
    {"--dump-limit", con::Takes::value},
};

// An unsigned from_chars takes digits alone: no leading space, plus or minus sign.
std::size_t countOf(std::string_view option, std::string_view text) {
    std::size_t n = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
    // from_chars stops at the first character that does not fit, so success is not enough: "12x"
    // gives 12 with end at the x and is refused by the second test. Empty text and a number too
    // large for size_t set error, and "0" falls to the last test.
    if (error != std::errc{} || end != text.data() + text.size() || n == 0)
        throw OptionError(std::string(option) + " needs a whole number above 0, not " + con::printable(text));
    return n;
}

// A descriptor the game is given: one past the standard three.
int descriptorOf(std::string_view option, std::string_view text) {
    int n = -1;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
    // A signed from_chars accepts a minus sign, so "-5" parses and is refused here by its range,
    // as is "2", the standard error stream. The result is thus at least 3, which lets -1 in
    // Options mean that no descriptor was given.
    if (error != std::errc{} || end != text.data() + text.size() || n < 3)
        throw OptionError(std::string(option) + " needs a descriptor number of 3 or more, not " + con::printable(text));
    return n;
}

}  // namespace

// Works in two stages: the loop stores what was given and refuses bad values, then the checks
// below judge combinations. Since they wait for the whole line, the order of the options does not
// matter: --to-end before --replay is as good as after it. The first check that fails picks the
// message.
Options parseOptions(std::span<const std::string_view> given) {
    const std::vector<con::Argument> args = con::readCommandLine(given, kOptions);
    Options o;
    // Help and version return before the loop, so no bad value or combination on the same line is
    // reported, and the other fields keep their defaults.
    switch (con::askedFor(args)) {
        case con::Asked::help: o.action = Options::Action::help; return o;
        case con::Asked::version: o.action = Options::Action::version; return o;
        case con::Asked::run: break;
    }
    // The value cannot show this by itself: --dump-limit 10000 leaves dumpLimit equal to its
    // default.
    bool dumpLimitGiven = false;
    int actions = 0;  // --replay, --resume, --scores: one at most
    for (const con::Argument& arg : args) {
        const std::string_view a = arg.name;
        const std::string_view value = arg.value;
        // Tested before the kind check below, which would otherwise call a known option without
        // its value an unknown argument.
        if (arg.kind == con::Argument::Kind::missingValue) throw OptionError(std::string(a) + " needs a value");
        // An operand has its text in value, an unknown option in name, so the message quotes
        // whichever one the user typed.
        if (arg.kind != con::Argument::Kind::option)
            throw OptionError("unknown argument: " + con::printable(arg.kind == con::Argument::Kind::operand ? value : a));
        if (a == "--clock") {
            o.clock = con::recording::parseClock(value);
            // Refused on the spot, because an empty clock later means that --clock was not given.
            if (!o.clock) throw OptionError("bad clock time: " + con::printable(value) + " (HH:MM:SS or HH:MM:SS.cc)");
        } else if (a == "--record") {
            o.recordFile = value;
        } else if (a == "--record-fd") {
            o.recordDescriptor = descriptorOf(a, value);
        } else if (a == "--resume-fd") {
            o.action = Options::Action::resume;
            ++actions;
            // resumeFile stays empty here as it does for --resume without FILE; a resumeDescriptor
            // of 3 or more tells the two apart.
            o.resumeDescriptor = descriptorOf(a, value);
        } else if (a == "--force") {
            o.force = true;
        } else if (a == "--no-record") {
            o.noRecord = true;
        } else if (a == "--resume") {
            o.action = Options::Action::resume;
            ++actions;
            o.resumeFile = value;
        } else if (a == "--scores") {
            o.action = Options::Action::scores;
            ++actions;
        } else if (a == "--replay") {
            o.replayFile = value;
            o.action = Options::Action::replay;
            ++actions;
        } else if (a == "--lang") {
            o.language = con::languageNamed(value);
            // Past this line a set language means that --lang was given, which the argument count
            // for --scores relies on.
            if (!o.language) throw OptionError("unknown language: " + con::printable(value) + " (fi or en)");
        } else if (a == "--to-end") {
            o.toEnd = true;
        } else if (a == "--dump") {
            o.dumpDirectory = value;
        } else if (a == "--dump-limit") {
            o.dumpLimit = countOf(a, value);
            dumpLimitGiven = true;
        }
    }
    // o.action keeps just the last one named, so the count is what reveals a clash: --replay A
    // --scores ends as scores with actions at 2. --resume-fd counts too, and the same option given
    // twice is refused as well.
    if (actions > 1) throw OptionError("only one of --replay, --resume and --scores");
    const bool replay = o.action == Options::Action::replay;
    const bool resume = o.action == Options::Action::resume;
    // --record-fd does not satisfy this: its file is already open, so there is nothing to replace.
    if (o.recordFile.empty() && o.force) throw OptionError("--force is only for --record");
    // descriptorOf gives 3 or more, so any value from 0 up means --record-fd was given.
    const bool recorded = !o.recordFile.empty() || o.recordDescriptor >= 0;
    if (o.noRecord && recorded) throw OptionError("--no-record does not go with --record");
    if (!o.recordFile.empty() && o.recordDescriptor >= 0) throw OptionError("--record-fd does not go with --record");
    // --force needs no mention: without --record it was refused above, and with --record it makes
    // recorded true.
    if (resume && (o.clock || recorded || o.noRecord))
        throw OptionError("--resume goes on with the game's own clock and recording: no --clock, --record or --no-record");
    // Counting arguments saves naming each option that does not fit. --scores alone is 1 and
    // --scores --lang en is 2; --scores --to-end is also 2, but with no language set 1 is
    // expected, so it is refused.
    if (o.action == Options::Action::scores && args.size() != (o.language ? 2U : 1U))
        throw OptionError("--scores takes nothing more than --lang");
    // From here on the replay rules: a replay neither makes a recording nor chooses a clock, and
    // the options that shape the showing need a replay.
    if (replay && o.noRecord) throw OptionError("--no-record does not go with --replay");
    if (replay && o.clock) throw OptionError("--clock does not go with --replay: the recording has its clock");
    if (replay && recorded) throw OptionError("--record does not go with --replay");
    if (!replay && o.toEnd) throw OptionError("--to-end is only for --replay");
    if (!replay && !o.dumpDirectory.empty()) throw OptionError("--dump is only for --replay");
    // Both options have passed the two checks above, so this can fail only in a replay.
    if (o.toEnd && !o.dumpDirectory.empty()) throw OptionError("--to-end does not go with --dump");
    // This also ties --dump-limit to --replay: outside a replay a dump directory has already been
    // refused, so dumpDirectory is empty here.
    if (dumpLimitGiven && o.dumpDirectory.empty()) throw OptionError("--dump-limit is only for --dump");
    return o;
}

}  // namespace game
