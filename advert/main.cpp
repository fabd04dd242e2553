// mainos: shows the advert picture once and ends; "--clock" picks the
// slogan of another time of day.
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "advert/advert.hpp"
#include "console/command_line.hpp"
#include "console/forwarding_terminal.hpp"
#include "console/recording.hpp"
#include "console/printable.hpp"
#include "system/run_on_terminal.hpp"
#include "system/standard_output.hpp"

namespace {

// Turns the command line and environment into two choices, an optional clock time and a language,
// and then draws the advert on a terminal with them. A request for help or the version returns
// before the loop that rejects bad arguments. Otherwise the whole command line is checked before
// the terminal is taken, so errors go to stderr as plain text with exit status 2.
constexpr std::string_view kUsage = "usage: mainos [--lang fi|en] [--clock HH:MM:SS[.cc]] | --help | --version";

constexpr std::string_view kHelp =
    "mainos: a one-shot advert screen for an 80x25 text screen.\n"
    "\n"
    "usage: mainos [--lang fi|en] [--clock HH:MM:SS[.cc]]\n"
    "       mainos -h | --help | -V | --version\n"
    "\n"
    "  --clock T   start as if the clock said T (the slogan follows from it);\n"
    "              also --clock=T\n"
    "  --lang en   the slogan in English (also VIMBA_LANG=en)\n"
    "\n"
    "It shows the picture and ends; no keys.\n"
    "Manual: man 6 mainos\n";

int usageError(std::string_view message) {
    std::cerr << "mainos: " << message << '\n' << kUsage << '\n';
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    constexpr con::Option kOptions[] = {{"--help", con::Takes::nothing, 'h'},
                                        {"--version", con::Takes::nothing, 'V'},
                                        {"--clock", con::Takes::value},
                                        {"--lang", con::Takes::value}};
    const std::vector<std::string_view> given(argv + 1, argv + argc);
    const std::vector<con::Argument> args = con::readCommandLine(given, kOptions);
    switch (con::askedFor(args)) {
        case con::Asked::help: return con::printAndEnd("mainos", kHelp);
        // The pieces join at compile time as adjacent literals, so VIMBA_VERSION has to expand to
        // a string literal.
        case con::Asked::version: return con::printAndEnd("mainos", "mainos " VIMBA_VERSION "\n");
        case con::Asked::run: break;
    }
    std::optional<con::TimeOfDay> clock;
    // The environment gives only the starting value, so a later --lang overrides it; getenv yields
    // null when the variable is unset.
    con::Language language = con::languageFromSetting(std::getenv("VIMBA_LANG"));
    for (const con::Argument& a : args) {
        using Kind = con::Argument::Kind;
        // Handled ahead of the general checks, so "--lang" without a value gets the same message
        // as "--lang xx".
        if (a.name == "--lang") {
            const std::optional<con::Language> named =
                a.kind == Kind::option ? con::languageNamed(a.value) : std::nullopt;
            if (!named) return usageError("--lang needs fi or en");
            language = *named;
            continue;
        }
        if (a.kind == Kind::unknown || a.kind == Kind::operand)
            return usageError("unknown argument: " + con::printable(a.kind == Kind::operand ? a.value : a.name));
        // --lang has already gone on to the next argument, so a missing value here belongs to
        // --clock.
        if (a.kind == Kind::missingValue) return usageError("--clock needs a value");
        clock = con::recording::parseClock(a.value);
        if (!clock) return usageError("bad clock time: " + con::printable(a.value) + " (HH:MM:SS or HH:MM:SS.cc)");
    }
    return con::runOnTerminal("mainos", [&clock, language](con::Terminal& terminal) {
        // The argument of value_or is evaluated in either case, so the terminal's time is read
        // even when --clock replaces it.
        con::FixedClockTerminal seeded(terminal, clock.value_or(terminal.timeOfDay()));
        con::Console console(seeded);
        con::Rng rng;
        // Does not return: the lambda is left through the console's endProgram().
        advert::showAdvert(console, rng, language);
    });
}
