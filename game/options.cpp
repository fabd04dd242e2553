// The command line is read in one pass; combinations that make no sense
// (a replay with a start clock, --force without --record) are errors.
#include "options.hpp"

#include <charconv>
#include <vector>

#include "console/command_line.hpp"
#include "console/printable.hpp"
#include "console/recording.hpp"

namespace game {

const std::string_view kUsage =
    "usage: vimba [--lang fi|en] [--clock HH:MM:SS[.cc]] [--record FILE [--force]]"
    " | [--lang fi|en] --replay FILE [--to-end | --dump DIR [--dump-limit N]]"
    " | --help | --version";

const std::string_view kHelp =
    "vimba: a turn-based dungeon game for an 80x25 text screen, in Finnish or English.\n"
    "\n"
    "usage: vimba [--lang fi|en] [--clock HH:MM:SS[.cc]] [--record FILE [--force]]\n"
    "       vimba [--lang fi|en] --replay FILE [--to-end | --dump DIR [--dump-limit N]]\n"
    "       vimba -h | --help | -V | --version\n"
    "\n"
    "  --lang en       every text of the game in English (the default is fi, Finnish)\n"
    "  --clock T       start as if the clock said T: the same time and keys give the same game\n"
    "  --record FILE   play and write the game to FILE (a new file; --force replaces one)\n"
    "  --replay FILE   show a recorded game (of at most 64 MiB); --to-end without pauses,\n"
    "                  leaving the last picture\n"
    "  --dump DIR      replay without a terminal, writing the screen after each key into DIR,\n"
    "                  at most 10000 screens (--dump-limit N: at most N)\n"
    "An option's value may also follow an equals sign: --clock=10:20:30.\n"
    "\n"
    "Keys in the game: 8 4 6 2 or the arrows move (into a monster: attack), 5 or . waits,\n"
    "a shoots, k kicks, s or z casts a spell, u uses an item, , picks up, j yoga, t mood,\n"
    "? or F1 shows the keys and the legend (monsters, items, spells), Esc quits at once.\n"
    "Level-up: I, D, H or S.\n"
    "Keys in a replay: space pauses and resumes, + and - change the speed, . steps one key\n"
    "while paused, q or Esc leaves.\n"
    "\n"
    "Environment: VIMBA_LANG = fi or en, when --lang is not given.\n"
    "             VIMBA_SOUND = auto, off, on, bell (the terminal's bell for a wrong key)\n"
    "             or wav:PATH.\n"
    "Manual: man 6 vimba\n";

namespace {

std::string_view valueOf(std::span<const std::string_view> args, std::size_t& i) {
    if (i + 1 >= args.size() || args[i + 1].empty()) throw OptionError(std::string(args[i]) + " needs a value");
    return args[++i];
}

std::size_t countOf(std::string_view option, std::string_view text) {
    std::size_t n = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (error != std::errc{} || end != text.data() + text.size() || n == 0)
        throw OptionError(std::string(option) + " needs a whole number above 0, not " + con::printable(text));
    return n;
}

}  // namespace

Options parseOptions(std::span<const std::string_view> given) {
    const std::vector<std::string_view> args =
        con::usualArguments(given, {"--clock", "--record", "--replay", "--dump", "--dump-limit", "--lang"});
    Options o;
    bool dumpLimitGiven = false;
    for (std::string_view a : args) {
        if (a == "--help") o.action = Options::Action::help;
        if (a == "--version" && o.action != Options::Action::help) o.action = Options::Action::version;
    }
    if (o.action != Options::Action::play) return o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view a = args[i];
        if (a == "--clock") {
            const std::string_view text = valueOf(args, i);
            o.clock = con::recording::parseClock(text);
            if (!o.clock) throw OptionError("bad clock time: " + con::printable(text) + " (HH:MM:SS or HH:MM:SS.cc)");
        } else if (a == "--record") {
            o.recordFile = valueOf(args, i);
        } else if (a == "--force") {
            o.force = true;
        } else if (a == "--replay") {
            o.replayFile = valueOf(args, i);
            o.action = Options::Action::replay;
        } else if (a == "--lang") {
            const std::string_view name = valueOf(args, i);
            o.language = con::languageNamed(name);
            if (!o.language) throw OptionError("unknown language: " + con::printable(name) + " (fi or en)");
        } else if (a == "--to-end") {
            o.toEnd = true;
        } else if (a == "--dump") {
            o.dumpDirectory = valueOf(args, i);
        } else if (a == "--dump-limit") {
            o.dumpLimit = countOf(a, valueOf(args, i));
            dumpLimitGiven = true;
        } else {
            throw OptionError("unknown argument: " + con::printable(a));
        }
    }
    const bool replay = o.action == Options::Action::replay;
    if (o.recordFile.empty() && o.force) throw OptionError("--force is only for --record");
    if (replay && o.clock) throw OptionError("--clock does not go with --replay: the recording has its clock");
    if (replay && !o.recordFile.empty()) throw OptionError("--record does not go with --replay");
    if (!replay && o.toEnd) throw OptionError("--to-end is only for --replay");
    if (!replay && !o.dumpDirectory.empty()) throw OptionError("--dump is only for --replay");
    if (o.toEnd && !o.dumpDirectory.empty()) throw OptionError("--to-end does not go with --dump");
    if (dumpLimitGiven && o.dumpDirectory.empty()) throw OptionError("--dump-limit is only for --dump");
    return o;
}

}  // namespace game
