// The line names the turn the player reached and the level; a game not ended
// by death or victory also gets the command that continues it.
#include "run_report.hpp"

#include <csignal>
#include <cstring>

#include "console/printable.hpp"

namespace game {

namespace {

// The game's own ending outranks the signal, and the signal outranks failed: a player who died is
// reported as dead even if a signal came as well.
std::string howItEnded(Ending ending, int signal, bool failed) {
    switch (ending) {
        case Ending::death: return "died";
        case Ending::victory: return "won";
        case Ending::quit: return "quit";
        case Ending::running: break;
    }
    if (signal == SIGHUP) return "the terminal closed";
    if (signal != 0) {
        // sigabbrev_np gives the name without its SIG prefix, TERM for SIGTERM, and null for a
        // number it does not know.
        const char* name = sigabbrev_np(signal);
        return name ? std::string("ended by SIG") + name : "ended by signal " + std::to_string(signal);
    }
    if (failed) return "ended by an error";
    return "ended";
}

}  // namespace

std::string shellWord(const std::string& text) {
    // An empty text has to be quoted too, or it would vanish from the command line.
    const bool plain = !text.empty() && text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                                               "0123456789/._-+:@%,=") == std::string::npos;
    if (plain) return text;
    std::string quoted = "'";
    // Nothing can be escaped inside single quotes, so a quote closes the word, adds an escaped
    // quote and opens it again: it's becomes 'it'\''s'.
    for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::string endOfRunLine(const RunReport& report, int signal, bool failed, const std::string& goOn) {
    const Player& p = report.player;
    std::string line = "vimba: " + howItEnded(report.ending, signal, failed);
    if (p.turn < 1)
        line += " before the first turn";
    else
        line += " on turn " + std::to_string(static_cast<long>(p.turn)) + ", level " +
                std::to_string(static_cast<long>(p.level));
    // Quit and running both count as not over, so an interrupted game gets the command as well.
    const bool over = report.ending == Ending::death || report.ending == Ending::victory;
    if (!over && !goOn.empty()) line += ". To go on: " + con::printable(goOn);
    return line;
}

}  // namespace game
