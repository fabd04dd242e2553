// vimba-server's command line: every option that takes a value takes it
// either way, and a wrong line names what is wrong.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "server/server_options.hpp"

namespace {

using server::ServerOptions;
using Args = std::vector<std::string_view>;

// Argument lists, without the program's name, go straight to the parser, and the tests look at the
// options it returns or at the ServerOptionError it throws. No server is started and no named file
// has to exist for that. The lists hold views, which is enough because they point into string
// literals.
ServerOptions parse(const Args& args) { return server::parseServerOptions(args); }

TEST(ServerOptions, EachValueLandsWhereItBelongsWrittenEitherWay) {
    const ServerOptions plain =
        parse({"--listen", "[::1]:9000", "--data", "d", "--origin", "http://a", "--origin", "http://b",
               "--max-games-per-address", "7", "--max-games-per-account", "2", "--max-connections", "99",
               "--requests-per-second", "10", "--abandoned-seconds", "12", "--idle-minutes", "2", "--admin", "root",
               "--admin-password-file", "pw", "--game-clock", "10:20:30"});
    const ServerOptions joined =
        parse({"--listen=[::1]:9000", "--data=d", "--origin=http://a", "--origin=http://b",
               "--max-games-per-address=7", "--max-games-per-account=2", "--max-connections=99",
               "--requests-per-second=10", "--abandoned-seconds=12", "--idle-minutes=2", "--admin=root",
               "--admin-password-file=pw", "--game-clock=10:20:30"});
    // Both lines say the same thing, so one set of checks covers the two spellings and any
    // difference between them shows up as a failure.
    for (const ServerOptions& o : {plain, joined}) {
        EXPECT_EQ(o.action, ServerOptions::Action::serve);
        // The brackets keep the colons of an IPv6 address apart from the one before the port, and
        // are gone from the result.
        EXPECT_EQ(o.address, "::1");
        EXPECT_EQ(o.port, 9000);
        EXPECT_EQ(o.data, "d");
        // A repeated option adds to the list here, in the order given, and doesn't replace the
        // earlier value.
        EXPECT_EQ(o.origins, (std::vector<std::string>{"http://a", "http://b"}));
        EXPECT_EQ(o.limits.maxGamesPerAddress, 7u);
        EXPECT_EQ(o.limits.maxGamesPerAccount, 2u);
        EXPECT_EQ(o.limits.maxConnections, 99u);
        EXPECT_EQ(o.limits.requestsPerSecond, 10);
        // No argument above names a burst; this is what the parser arrives at beside a rate of 10.
        EXPECT_EQ(o.limits.requestBurst, 40);
        EXPECT_EQ(o.limits.detachedSeconds, 12);
        // Given in minutes but held in seconds: 2 becomes 120.
        EXPECT_EQ(o.limits.idleSeconds, 120);
        EXPECT_EQ(o.admin, "root");
        EXPECT_EQ(o.adminPasswordFile, "pw");
        EXPECT_EQ(o.gameClock, "10:20:30");
    }
    EXPECT_EQ(parse({"--data", "d", "--rebuild"}).action, ServerOptions::Action::rebuild);
    // Asking for the version or for help wins over mistakes elsewhere on the line, even earlier
    // ones: "--bogus" and the out-of-range "--max-games 0" would each be refused alone. With both
    // "-V" and "-h" present, help is chosen.
    EXPECT_EQ(parse({"--bogus", "-V"}).action, ServerOptions::Action::version);
    EXPECT_EQ(parse({"-V", "--max-games", "0", "-h"}).action, ServerOptions::Action::help);
}

TEST(ServerOptions, AWrongLineNamesWhatIsWrong) {
    const struct {
        Args args;
        // A fragment looked for anywhere in the message, so the parser may put more words around
        // it.
        std::string said;
    } cases[] = {
        {{"--bogus"}, "unknown argument: --bogus"},
        {{"somewhere"}, "unknown argument: somewhere"},
        {{"--rebuild=yes"}, "unknown argument: --rebuild=yes"},
        {{"--data"}, "--data needs a value"},
        {{"--data="}, "--data needs a value"},
        {{"--listen", "9000"}, "--listen needs ADDRESS:PORT"},
        {{"--max-games", "0"}, "--max-games: not a number from 1 to 100000: 0"},
        {{"--idle-seconds=1x"}, "--idle-seconds: not a number from 1 to 6000000: 1x"},
        {{"--game-clock", "25:00:00"}, "bad clock time: 25:00:00"},
        {{"--admin-password-file", "pw"}, "--admin-password-file needs --admin"},
    };
    for (const auto& c : cases) {
        try {
            parse(c.args);
            // Reached only when nothing was thrown. The failure isn't fatal, so the remaining rows
            // still run.
            ADD_FAILURE() << "accepted: " << c.said;
        } catch (const server::ServerOptionError& e) {
            EXPECT_NE(std::string(e.what()).find(c.said), std::string::npos) << e.what();
        }
    }
}

TEST(ServerOptions, ASharedStoreIsNamedByItsFileAndTheServerByItsNode) {
    // The two spellings may be mixed on one line.
    const ServerOptions both = parse({"--postgres", "/etc/vimba/postgres.conn", "--node=n2"});
    EXPECT_EQ(both.postgres, "/etc/vimba/postgres.conn");
    EXPECT_EQ(both.node, "n2");
    EXPECT_TRUE(parse({}).postgres.empty()) << "SQLite unless told";
    EXPECT_TRUE(parse({"--postgres=/p"}).node.empty()) << "the host's name, chosen at start";
    // A node's name is refused without a shared store, and so is a rebuild with one; the last two
    // lines lack a value. No list is empty, which the front and back in the failure message rely
    // on.
    for (const Args& refused : {Args{"--node", "n1"}, Args{"--postgres", "/p", "--rebuild"}, Args{"--postgres"},
                                Args{"--postgres", "/p", "--node"}})
        EXPECT_THROW(parse(refused), server::ServerOptionError) << refused.front() << " ... " << refused.back();
}

}  // namespace
