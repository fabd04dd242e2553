// mainos: shows the advert picture once and ends; "--clock" picks the
// slogan of another time of day.
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "advert/advert.hpp"
#include "console/forwarding_terminal.hpp"
#include "console/recording.hpp"
#include "console/printable.hpp"
#include "system/linux_terminal.hpp"
#include "system/standard_output.hpp"

namespace {

constexpr std::string_view kUsage = "usage: mainos [--clock HH:MM:SS[.cc]] | --help | --version";

constexpr std::string_view kHelp =
    "mainos: a one-shot advert screen for an 80x25 text screen.\n"
    "\n"
    "usage: mainos [--clock HH:MM:SS[.cc]]\n"
    "       mainos --help | --version\n"
    "\n"
    "  --clock T   start as if the clock said T (the slogan follows from it)\n"
    "\n"
    "It shows the picture and ends; no keys.\n"
    "Manual: man 6 mainos\n";

int usageError(std::string_view message) {
    std::cerr << "mainos: " << message << '\n' << kUsage << '\n';
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::optional<con::TimeOfDay> clock;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (a == "--help") {
            return con::printAndEnd("mainos", kHelp);
        }
        if (a == "--version") {
            return con::printAndEnd("mainos", "mainos " VIMBA_VERSION "\n");
        }
    }
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (a != "--clock") return usageError("unknown argument: " + con::printable(a));
        if (i + 1 >= argc) return usageError("--clock needs a value");
        const std::string_view text = argv[++i];
        clock = con::recording::parseClock(text);
        if (!clock) return usageError("bad clock time: " + con::printable(text) + " (HH:MM:SS or HH:MM:SS.cc)");
    }
    return con::runOnTerminal("mainos", [&clock](con::Terminal& terminal) {
        con::FixedClockTerminal seeded(terminal, clock.value_or(terminal.timeOfDay()));
        con::Console console(seeded);
        con::Rng rng;
        advert::showAdvert(console, rng);
    });
}
