// The server's command line for a shared store: --postgres and --node come
// together, and --rebuild mends only the local database.
#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "server/server_options.hpp"

namespace {

using server::parseServerOptions;
using server::ServerOptionError;

server::ServerOptions parse(std::vector<std::string_view> args) { return parseServerOptions(args); }

TEST(ServerOptions, ASharedStoreIsNamedByItsFileAndTheServerByItsNode) {
    const auto both = parse({"--postgres", "/etc/vimba/postgres.conn", "--node=n2"});
    EXPECT_EQ(both.postgres, "/etc/vimba/postgres.conn");
    EXPECT_EQ(both.node, "n2");
    EXPECT_TRUE(parse({}).postgres.empty()) << "SQLite unless told";
    EXPECT_TRUE(parse({"--postgres=/p"}).node.empty()) << "the host's name, chosen at start";
    for (const std::vector<std::string_view>& refused :
         {std::vector<std::string_view>{"--node", "n1"}, {"--postgres", "/p", "--rebuild"}, {"--postgres"},
          {"--postgres", "/p", "--node"}})
        EXPECT_THROW(parse(refused), ServerOptionError) << refused.front() << " ... " << refused.back();
}

}  // namespace
