/*
 * Turns the command line into a ServerOptions that starts out with its defaults, so an option not
 * given leaves its field as it was. The arguments are first split against a table of known
 * options, then a request for help or the version returns at once. Otherwise one pass over the
 * arguments checks and stores each value, and the rules between options are checked after that
 * pass, when the order they were given in no longer matters. What is refused here is thrown as
 * ServerOptionError, with a message that names the option or argument.
 */
#include "server/server_options.hpp"

#include <charconv>

#include "console/command_line.hpp"
#include "console/recording.hpp"

namespace server {

// A const at namespace scope is private to its file unless declared extern first, so the header's
// extern declarations, included above, are what let other files link to this text and the next.
const std::string_view kServerUsage =
    "usage: vimba-server [--listen ADDRESS:PORT] [--data DIR] [--vimba PROGRAM] [--web DIR] [--origin ORIGIN]...\n"
    "                    [--max-games N] [--max-games-per-address N] [--max-games-per-account N]\n"
    "                    [--max-connections N] [--max-connections-per-address N] [--requests-per-second N]\n"
    "                    [--idle-minutes N | --idle-seconds N] [--abandoned-minutes N | --abandoned-seconds N]\n"
    "                    [--game-clock T] [--admin NAME [--admin-password-file FILE]] [--postgres FILE [--node NAME]]\n"
    "                    | --data DIR --rebuild | -h | --help | -V | --version";

// The defaults named here are plain text, not taken from the code: the address, port and data
// folder repeat the initializers in ServerOptions, and the burst of 4 s repeats the factor in
// parseServerOptions. A change to one needs the same change to the other.
const std::string_view kServerHelp =
    "vimba-server: play vimba in a browser and watch live games.\n"
    "\n"
    "  --listen ADDRESS:PORT   where to listen (default 127.0.0.1:8080; only loopback unless told)\n"
    "  --data DIR              the database and the recordings (default ./vimba-data, made if missing)\n"
    "  --vimba PROGRAM         the game program (default: the vimba built beside the server)\n"
    "  --web DIR               the page's files (default: the page built beside the server)\n"
    "  --origin ORIGIN         a page origin allowed to open games besides the server's own (repeatable)\n"
    "  --max-games N           live games at once (default 500)\n"
    "  --max-games-per-address N   live games started from one address (default 5)\n"
    "  --max-games-per-account N   live games of one account (default 3)\n"
    "  --max-connections N     open connections in all (default: what the open-file limit leaves room for)\n"
    "  --max-connections-per-address N   open connections from one address (default 32)\n"
    "  --requests-per-second N HTTP requests from one address, after a burst of 4 s of them (default 50)\n"
    "  --idle-minutes N        a game without a key for N minutes ends, resumable (default 30)\n"
    "  --idle-seconds N        the same in seconds (for tests)\n"
    "  --abandoned-minutes N   a game whose player's page is gone for N minutes ends, resumable (default 3)\n"
    "  --abandoned-seconds N   the same in seconds (for tests)\n"
    "  --game-clock T          every new game starts as if the clock said T (HH:MM:SS[.cc]): a fixed seed\n"
    "  --admin NAME            the account that may end games, hide players and block addresses;\n"
    "                          it must exist, unless made from --admin-password-file\n"
    "  --admin-password-file FILE   the administrator's password, on the file's first line: the account\n"
    "                          is made with it when it does not exist yet\n"
    "  --postgres FILE         keep games, players and recordings in PostgreSQL, shared with other servers:\n"
    "                          the file's first line is the connection string (the file must be private)\n"
    "  --node NAME             this server's name among those sharing the store (default: the host's name)\n"
    "  --rebuild               puts a damaged database aside and adds a game for every recording\n"
    "                          without one, then ends (the server must not be running)\n"
    "\n"
    "SIGTERM or Ctrl-C end the server; its games stay resumable.\n";

namespace {

// Reads a whole decimal number within low and high, both included. from_chars takes no leading
// space or plus sign, no minus for an unsigned type, and reports overflow through ec. It stops
// quietly at the first character that is not a digit, so the end is compared too: "12x" parses as
// 12 but stops one short and is refused. Empty text is refused as well.
unsigned long number(std::string_view option, std::string_view text, unsigned long low, unsigned long high) {
    unsigned long value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size() || value < low || value > high)
        throw ServerOptionError(std::string(option) + ": not a number from " + std::to_string(low) + " to " +
                                std::to_string(high) + ": " + std::string(text));
    return value;
}

// Splits at the last colon, since an IPv6 address has colons of its own: "[::1]:8080" gives
// address "::1" and port 8080. A text with no colon, or with nothing before it, is refused;
// whether the address makes sense is not checked here.
void parseListen(ServerOptions& o, std::string_view text) {
    const std::size_t colon = text.rfind(':');
    if (colon == std::string_view::npos || colon == 0) throw ServerOptionError("--listen needs ADDRESS:PORT");
    std::string_view address = text.substr(0, colon);
    // The brackets only set an IPv6 address apart from its port, so they are dropped before it is
    // stored.
    if (address.size() >= 2 && address.front() == '[' && address.back() == ']')
        address = address.substr(1, address.size() - 2);
    o.address = std::string(address);
    // The range check in number keeps the cast from cutting anything off; port 0 passes.
    o.port = static_cast<unsigned short>(number("--listen", text.substr(colon + 1), 0, 65535));
}

}  // namespace

ServerOptions parseServerOptions(std::span<const std::string_view> given) {
    using con::Takes;
    // Each name here needs its branch in the loop below, spelled the same: the chain of branches
    // has no final else, so an option listed here without one would be accepted and do nothing.
    constexpr con::Option kOptions[] = {
        {"--help", Takes::nothing, 'h'},
        {"--version", Takes::nothing, 'V'},
        {"--listen", Takes::value},
        {"--data", Takes::value},
        {"--vimba", Takes::value},
        {"--web", Takes::value},
        {"--origin", Takes::value},
        {"--game-clock", Takes::value},
        {"--admin", Takes::value},
        {"--admin-password-file", Takes::value},
        {"--rebuild"},
        {"--max-games", Takes::value},
        {"--max-games-per-address", Takes::value},
        {"--max-games-per-account", Takes::value},
        {"--max-connections", Takes::value},
        {"--max-connections-per-address", Takes::value},
        {"--requests-per-second", Takes::value},
        {"--idle-minutes", Takes::value},
        {"--idle-seconds", Takes::value},
        {"--abandoned-minutes", Takes::value},
        {"--abandoned-seconds", Takes::value},
        {"--postgres", Takes::value},
        {"--node", Takes::value},
    };
    const std::vector<con::Argument> args = con::readCommandLine(given, kOptions);
    ServerOptions o;
    // Help and version leave before the loop, so the values of other options are neither parsed
    // nor complained about.
    switch (con::askedFor(args)) {
        case con::Asked::help: o.action = ServerOptions::Action::help; return o;
        case con::Asked::version: o.action = ServerOptions::Action::version; return o;
        case con::Asked::run: break;
    }
    for (const con::Argument& arg : args) {
        const std::string_view a = arg.name;
        const std::string_view value = arg.value;
        // Must come before the next test, which would also catch this kind and call a known option
        // unknown.
        if (arg.kind == con::Argument::Kind::missingValue) throw ServerOptionError(std::string(a) + " needs a value");
        // An operand carries its text in value, while an option that is not in the table carries
        // it in name, so the message picks the one that holds what was typed.
        if (arg.kind != con::Argument::Kind::option)
            throw ServerOptionError("unknown argument: " +
                                    std::string(arg.kind == con::Argument::Kind::operand ? value : a));
        if (a == "--listen") {
            parseListen(o, value);
        } else if (a == "--data") {
            o.data = value;
        } else if (a == "--vimba") {
            o.vimba = value;
        } else if (a == "--web") {
            o.web = value;
        } else if (a == "--origin") {
            // Origins add up over repeated options; the single-valued options overwrite what an
            // earlier one stored.
            o.origins.emplace_back(value);
        } else if (a == "--game-clock") {
            o.gameClock = value;
            // Parsed only to refuse a bad time at startup; the text itself is what is kept.
            if (!con::recording::parseClock(o.gameClock))
                throw ServerOptionError("bad clock time: " + o.gameClock + " (HH:MM:SS or HH:MM:SS.cc)");
        } else if (a == "--admin") {
            o.admin = value;
        } else if (a == "--admin-password-file") {
            o.adminPasswordFile = value;
        } else if (a == "--postgres") {
            o.postgres = value;
        } else if (a == "--node") {
            o.node = value;
        } else if (a == "--rebuild") {
            // Does not return as help does: the remaining arguments and the checks after the loop
            // still apply.
            o.action = ServerOptions::Action::rebuild;
        } else if (a == "--max-games") {
            o.limits.maxGames = number(a, value, 1, 100000);
        } else if (a == "--max-games-per-address") {
            o.limits.maxGamesPerAddress = number(a, value, 1, 100000);
        } else if (a == "--max-games-per-account") {
            o.limits.maxGamesPerAccount = number(a, value, 1, 100000);
        } else if (a == "--max-connections") {
            o.limits.maxConnections = number(a, value, 1, 10000000);
        } else if (a == "--requests-per-second") {
            o.limits.requestsPerSecond = static_cast<double>(number(a, value, 1, 1000000));
            // The burst follows the rate, so 50 requests a second allow 200 at once. Without this
            // option both fields keep the defaults of Limits.
            o.limits.requestBurst = 4 * o.limits.requestsPerSecond;
        } else if (a == "--abandoned-minutes") {
            // Minutes and seconds write the same field, so the later of the two options wins. Both
            // reach the same upper end: 100000 minutes are 6000000 seconds.
            o.limits.detachedSeconds = 60.0 * static_cast<double>(number(a, value, 1, 100000));
        } else if (a == "--abandoned-seconds") {
            o.limits.detachedSeconds = static_cast<double>(number(a, value, 1, 6000000));
        } else if (a == "--max-connections-per-address") {
            o.limits.maxConnectionsPerAddress = number(a, value, 1, 1000000);
        } else if (a == "--idle-minutes") {
            // Kept in seconds like the field above: 30 minutes become 1800.
            o.limits.idleSeconds = 60.0 * static_cast<double>(number(a, value, 1, 100000));
        } else if (a == "--idle-seconds") {
            o.limits.idleSeconds = static_cast<double>(number(a, value, 1, 6000000));
        }
    }
    // Checked after the loop because the file may be named before the account. Emptiness stands
    // for "not given", so an empty value counts as none.
    if (!o.adminPasswordFile.empty() && o.admin.empty())
        throw ServerOptionError("--admin-password-file needs --admin");
    if (!o.node.empty() && o.postgres.empty()) throw ServerOptionError("--node needs --postgres");
    if (o.action == ServerOptions::Action::rebuild && !o.postgres.empty())
        throw ServerOptionError("--rebuild mends the data folder's own database, not PostgreSQL");
    return o;
}

}  // namespace server
