// vimba-server: the game server. One event loop: the games' terminals, the
// pages' connections and the signals all wait in it; a small worker pool
// does what is too long for it, and a thread of its own starts the games.
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/thread_pool.hpp>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "server/play/game_directory.hpp"
#include "server/play/orphan_recordings.hpp"
#include "server/players/administrator.hpp"
#include "server/players/daily_game.hpp"
#include "server/players/hall_of_fame.hpp"
#include "server/net/listener.hpp"
#include "server/play/live_game.hpp"
#include "server/players/password_hash.hpp"
#include "server/players/player_names.hpp"
#include "server/players/player_services.hpp"
#include "server/storage/data_folder.hpp"
#include "server/storage/postgres_connection.hpp"
#include "server/storage/postgres_key_log.hpp"
#include "server/storage/recording_folder.hpp"
#include "server/storage/server_stores.hpp"
#include "server/net/net_context.hpp"
#include "server/play/play_context.hpp"
#include "server/server_options.hpp"
#include "server/wire/error_text.hpp"
#include "system/standard_output.hpp"
#include "server/storage/sqlite_game_store.hpp"
#include "server/storage/sqlite_player_store.hpp"
#include "server/net/server_routes.hpp"
#include "server/net/static_files.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;
namespace net = boost::asio;

// The event loop is the last member: destroyed first, it destroys the
// handlers it still holds while everything they refer to is alive.
struct RunningServer {
    server::PlayContext play;
    server::NetContext net;
    net::io_context io{};
};

// The time games get to end after SIGTERM before stopServer starts killing them.
constexpr auto kStopGrace = std::chrono::seconds(5);

// A few: enough that a burst of logins or finished games waits little, few
// enough to leave the machine's cores to the games.
constexpr std::size_t kWorkerThreads = 3;

// Resolves a path against the folder of the running executable, not the working directory: a
// server at /opt/a/server/vimba-server finds "web" at /opt/a/server/web. When the link cannot be
// read, the path stays relative to the working directory.
fs::path besideServer(const fs::path& relative) {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? relative : self.parent_path() / relative;
}

// Installed, the game is beside the server and the page under share/; in
// the build tree, the game is in game/ and the page beside the server.
fs::path firstThere(const fs::path& installed, const fs::path& built) {
    const fs::path there = besideServer(installed);
    std::error_code ec;
    return fs::exists(there, ec) ? there : besideServer(built);
}

// Asks the game program for its help text: a vimba that can continue a
// game in the recording it is handed says so there.
bool knowsResume(const fs::path& vimba) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    const std::string program = vimba.string();
    std::string help = "--help";
    char* argv[] = {const_cast<char*>(program.c_str()), help.data(), nullptr};
    char* envp[] = {nullptr};
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t n; spawned == 0 && (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(n));
    close(pipeFds[0]);
    if (spawned == 0) waitpid(pid, nullptr, 0);
    return text.find("--resume-fd") != std::string::npos;
}

// The server's name among those sharing a store: given, or the host's.
std::string nodeName(const server::ServerOptions& options) {
    if (!options.node.empty()) return options.node;
    char host[256] = {};
    return gethostname(host, sizeof host - 1) == 0 ? std::string(host) : std::string("vimba-server");
}

// Raises the open-file limit as far as it goes; returns the limit in force.
std::size_t raiseOpenFileLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return 1024;
    if (limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        if (setrlimit(RLIMIT_NOFILE, &limit) != 0) getrlimit(RLIMIT_NOFILE, &limit);
    }
    return static_cast<std::size_t>(std::min<rlim_t>(limit.rlim_cur, 1U << 30));
}

// Ends every game (each stays resumable), then the loop; a game that does
// not end within the grace time is killed, its recording complete anyway.
void stopServer(server::PlayContext& ctx, server::Listener& listener, net::steady_timer& timer,
                std::function<void()>& check) {
    if (ctx.stopping) return;
    ctx.stopping = true;
    listener.stop();
    for (const auto& [id, game] : ctx.live) game->terminate();
    const auto deadline = std::chrono::steady_clock::now() + kStopGrace;
    check = [&ctx, &timer, deadline, &check] {
        if (ctx.live.empty()) return ctx.io.stop();
        if (std::chrono::steady_clock::now() > deadline)
            for (const auto& [id, game] : ctx.live) game->kill();
        timer.expires_after(std::chrono::milliseconds(20));
        timer.async_wait([&check](const boost::system::error_code& ec) {
            if (!ec) check();
        });
    };
    check();
}

// Puts a damaged database aside (vimba.db.damaged) and adds a game for
// every recording the database has none for.
int rebuild(const server::ServerOptions& options) {
    umask(077);
    server::makePrivate(options.data);
    const server::DataFolderLock lock(options.data);
    const fs::path db = options.data / "vimba.db";
    try {
        server::SqliteGameStore check(db);
    } catch (const server::DamagedDatabase& e) {
        std::cerr << "vimba-server: " << server::errorText(e) << '\n';
        for (const char* suffix : {"", "-wal", "-shm"}) {
            std::error_code missing;
            fs::rename(db.string() + suffix, db.string() + ".damaged" + suffix, missing);
        }
        std::cerr << "vimba-server: put aside as " << db.string() << ".damaged; its accounts are not in the "
                  << "recordings\n";
    }
    server::SqliteGameStore games(db);
    server::RecordingFolder recordings(options.data / "recordings");
    const std::size_t added = server::addOrphanGames(games, recordings);
    std::cout << "vimba-server: " << added << " games added from their recordings\n";
    return 0;
}

int serve(const server::ServerOptions& options) {
    const fs::path vimba = options.vimba.empty() ? firstThere("vimba", "../game/vimba") : options.vimba;
    const fs::path web = options.web.empty() ? firstThere("../share/vimba/web", "web") : options.web;
    if (access(vimba.c_str(), X_OK) != 0) {
        std::cerr << "vimba-server: " << server::errorText(vimba.string()) << ": no game program there\n";
        return 2;
    }
    const server::StaticFiles files(web);
    // What the server makes is its own alone: the database, the keys, the
    // games' recordings (each game inherits the mask).
    umask(077);
    server::makePrivate(options.data);
    const server::DataFolderLock lock(options.data);
    if (!server::startSodium()) {
        std::cerr << "vimba-server: libsodium does not start\n";
        return 1;
    }
    const server::KeySizes keySizes{32, server::kDailyKeyBytes};
    const std::string conninfo = options.postgres.empty() ? "" : server::pg::conninfoFromFile(options.postgres);
    server::ServerStores stores = conninfo.empty()
                                      ? server::openLocalStores(options.data, keySizes)
                                      : server::openSharedStores({conninfo, nodeName(options)}, options.data, keySizes);
    server::GameStore& games = *stores.games;
    server::RecordingStore& recordings = *stores.recordings;
    server::PlayerStore& playerStore = *stores.players;
    if (!options.admin.empty()) {
        if (const auto problem = server::administratorProblem(playerStore, options.admin, options.adminPasswordFile,
                                                              server::interactiveCost(), std::time(nullptr))) {
            std::cerr << "vimba-server: " << *problem << '\n';
            return 2;
        }
    }
    const std::vector<std::string> blocked = playerStore.blockedAddresses();
    server::PlayerServices players{playerStore,
                                   server::Accounts(playerStore, server::interactiveCost(), server::AccountLimits{},
                                                    stores.loginKey),
                                   server::nameKey(options.admin),
                                   {blocked.begin(), blocked.end()},
                                   stores.dailyKey};

    server::ServerSettings settings{fs::absolute(vimba), web,           options.origins,
                                    options.gameClock,   options.limits, server::unprivilegedUser(),
                                    knowsResume(vimba),  options.data};
    // Each game is handed its own recording open: the folder is the
    // server's alone, also when an older server gave it to the games' user.
    if (settings.runAs && chown((options.data / "recordings").c_str(), geteuid(), getegid()) != 0) {
        std::cerr << "vimba-server: cannot take back the recordings folder\n";
        return 1;
    }
    fs::permissions(options.data / "recordings", fs::perms::owner_all);
    // Connections are refused before the descriptors run out, leaving the
    // games, the database and the logs theirs.
    const std::size_t roomFor = server::connectionsWithin(raiseOpenFileLimit(), options.limits.maxGames);
    const std::size_t maxConnections =
        options.limits.maxConnections == 0 ? roomFor : std::min(roomFor, options.limits.maxConnections);
    std::signal(SIGPIPE, SIG_IGN);

    RunningServer running{
        {settings, games, recordings, running.io, {}, false, {}},
        {running.play, players, server::ConnectionCounter(options.limits.maxConnectionsPerAddress, maxConnections),
         server::RequestRate(options.limits.requestsPerSecond, options.limits.requestBurst)}};
    server::PlayContext& ctx = running.play;
    net::io_context& io = running.io;
    // Where servers share the store, the live games' keys and leases,
    // waited on by the loop.
    std::unique_ptr<server::KeyLog> keyLog;
    if (!conninfo.empty()) keyLog = std::make_unique<server::PostgresKeyLog>(conninfo, nodeName(options), io.get_executor());
    ctx.keyLog = keyLog.get();
    // After the running server, so that it is stopped and joined while the
    // loop its results go to still exists.
    net::thread_pool pool(kWorkerThreads);
    ctx.pool = pool.get_executor();
    // Games are started from a thread of their own: the loop never waits
    // for a start, and a start never waits behind a hash. The games hang up
    // when this thread ends, with the server.
    net::thread_pool launcher(1);
    ctx.launcher = launcher.get_executor();
    // Game starts and ends, logins and verdicts commit on the loop; their
    // syncs to the disk are made on the pool.
    std::optional<server::GroupCommit> commits;
    if (stores.sqliteGames) {
        commits.emplace(options.data / "vimba.db", pool.get_executor(), io.get_executor());
        stores.sqliteGames->syncCommitsWith(*commits);
        stores.sqlitePlayers->syncCommitsWith(*commits);
    }
    // A finished game of an account is checked for the hall of fame as it ends.
    ctx.gameEnded = [&](const server::GameEnd& end) {
        server::judgeGame(playerStore, end.record, end.recording, end.replay);
    };
    try {
        server::recoverGames(ctx);
        while (server::verifyFinishedGames(playerStore, games, recordings, 1000) > 0) {
        }
    } catch (const server::StorageError& e) {
        // Done at the next start; the server serves what it can meanwhile.
        server::storageFailed(ctx.storage, e.what());
    }
    ctx.storage.orphans = server::orphanRecordings(games, recordings);
    if (!ctx.storage.orphans.empty())
        std::clog << "vimba-server: " << ctx.storage.orphans.size()
                  << " recordings have no game in the database (listed in /healthz); vimba-server --rebuild adds "
                     "them\n";

    const server::RouteTable routes = server::serverRoutes(running.net, files);
    const net::ip::tcp::endpoint endpoint(net::ip::make_address(options.address), options.port);
    const auto listener = std::make_shared<server::Listener>(running.net, routes, endpoint);
    listener->run();

    net::signal_set children(io, SIGCHLD);
    std::function<void()> reap = [&] {
        children.async_wait([&](const boost::system::error_code& ec, int) {
            if (ec) return;
            server::reapGames(ctx);
            reap();
        });
    };
    reap();
    net::steady_timer stopTimer(io);
    std::function<void()> stopCheck;
    net::signal_set stops(io, SIGTERM, SIGINT, SIGHUP);
    stops.async_wait([&](const boost::system::error_code& ec, int) {
        if (!ec) stopServer(ctx, *listener, stopTimer, stopCheck);
    });

    const auto bound = listener->endpoint();
    const std::string host =
        bound.address().is_v6() ? "[" + bound.address().to_string() + "]" : bound.address().to_string();
    std::cerr << "vimba-server: listening on http://" << host << ':' << bound.port() << "/"
              << (settings.resumeSupported ? "" : " (this vimba cannot resume games)") << "; at most "
              << maxConnections << " connections" << std::endl;
    // A write that fails in a handler with no answer of its own to give
    // ends that handler only: the loop goes on.
    for (;;) {
        try {
            io.run();
            break;
        } catch (const server::StorageError& e) {
            server::storageFailed(ctx.storage, e.what());
        }
    }
    ctx.live.clear();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string_view> args(argv + 1, argv + argc);
    try {
        const server::ServerOptions options = server::parseServerOptions(args);
        switch (options.action) {
            case server::ServerOptions::Action::help:
                return con::printAndEnd("vimba-server", std::string(server::kServerHelp) + '\n' +
                                                            std::string(server::kServerUsage) + '\n');
            case server::ServerOptions::Action::version:
                return con::printAndEnd("vimba-server", "vimba-server " VIMBA_VERSION "\n");
            case server::ServerOptions::Action::serve:
                return serve(options);
            case server::ServerOptions::Action::rebuild:
                return rebuild(options);
        }
    } catch (const server::ServerOptionError& e) {
        std::cerr << "vimba-server: " << server::errorText(e) << '\n' << server::kServerUsage << '\n';
        return 2;
    } catch (const std::exception& e) {
        std::cerr << "vimba-server: " << server::errorText(e) << '\n';
        return 1;
    }
    return 0;
}
