// A game while its process runs: the bytes of its terminal go into the
// terminal model and out to its player and its spectators; the player's
// keys go, bounded and rate-limited, into its terminal; its tones go out as
// events, and its progress lines are kept for the lobby. When the process
// ends, the game's figures come from one replay of its recording, on the
// worker pool, and its end is raised (PlayContext::gameEnded).
#pragma once

#include <boost/asio/posix/stream_descriptor.hpp>
#include <boost/asio/steady_timer.hpp>

#include <array>
#include <chrono>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "server/play/game_figures.hpp"
#include "server/play/game_process.hpp"
#include "server/play/page_connection.hpp"
#include "server/play/play_context.hpp"
#include "server/limits.hpp"
#include "server/storage/storage.hpp"
#include "server/wire/terminal_model.hpp"

namespace server {

// Who started a game's process: the caps on live games count by these.
struct Starter {
    std::string address;       // empty: not counted by address
    std::int64_t account = 0;  // 0: no account
};

class LiveGame : public std::enable_shared_from_this<LiveGame> {
public:
    // Enters the game of `record` in the context's live games and starts
    // its process (new: recording, from `clock` when one is given;
    // otherwise resumed) on the context's launcher, so that the loop never
    // waits for it. Its pages are attached and its keys taken meanwhile; a
    // process that cannot be started ends the game at once, with an error
    // event to its pages. Throws std::system_error when its recording
    // cannot be opened.
    static std::shared_ptr<LiveGame> start(PlayContext& ctx, GameRecord record, bool resume,
                                           const std::string& clock = {});

    LiveGame(PlayContext& ctx, GameRecord record);
    ~LiveGame();

    const std::string& id() const { return record_.id; }
    const GameRecord& record() const { return record_; }
    // -1 until the process has started.
    pid_t pid() const { return process_.pid; }
    const Starter& starter() const { return starter_; }
    void setStarter(Starter starter) { starter_ = std::move(starter); }
    std::size_t spectatorCount() const;
    bool spectatorsAllowed() const { return spectatorsAllowed_; }
    double idleSeconds() const;
    // The record with the figures so far, as the game last said them.
    GameRecord lobbyRecord() const;

    // The player's page; a page already there is sent away.
    void attachPlayer(const std::shared_ptr<PageConnection>& page);
    // False when the player does not allow spectators or the game has all it takes.
    bool takesSpectators();
    void attachSpectator(const std::shared_ptr<PageConnection>& page);
    void detach(const PageConnection* page);
    void typed(const PageConnection* from, std::string_view bytes);
    void allowSpectators(const PageConnection* from, bool allowed);
    // The same, from the player's account setting.
    void setSpectatorsAllowed(bool allowed);

    // Where servers share the store: the game is this server's under the
    // lease of `epoch`, renewed while the game runs; every key is kept
    // under it before the game gets it, and a game whose lease is lost is
    // let go, writing nothing more.
    void holdLease(std::int64_t epoch);

    // Ends the process (SIGTERM); the game stays resumable.
    void terminate();
    // Ends the process and the run with it, for good (the player chose so).
    void endRun();
    void kill();
    // The process has ended with wait status `status`.
    void exited(int status);

private:
    // The process as the launcher started it, or why it could not.
    using Launched = std::variant<GameProcess, std::string>;
    void launched(Launched result);
    void sendSignal(int number);
    void readTerminal();
    void drainTerminal();
    void readTones();
    void writeKeys();
    void scheduleIdleCheck();
    void maybeFinish();
    void finish(const StoredReplay& stored);
    void publish(std::string_view bytes);
    void sendEvent(const std::string& json, bool droppable);
    void keepKeys();
    void keepLater(const std::string& why);
    void renewLease();
    void fence();
    bool leaseHeldAtEnd(const StoredReplay& stored);

    PlayContext& ctx_;
    GameRecord record_;
    Starter starter_;
    GameProcess process_;
    boost::asio::posix::stream_descriptor terminal_;
    boost::asio::posix::stream_descriptor tones_;
    boost::asio::steady_timer idleTimer_;
    boost::asio::steady_timer leaseTimer_;
    std::optional<std::int64_t> epoch_;  // the lease held, where servers share the store
    bool based_ = false;                 // the key log goes on from this run's recording
    bool fenced_ = false;                // the lease is lost: the game is another server's
    std::deque<std::string> unkept_;     // messages of keys not yet kept, so not yet the game's
    std::unique_ptr<boost::asio::steady_timer> keepRetry_;  // while the database does not answer
    bool keeping_ = false;               // the first of them is being kept
    bool renewing_ = false;              // a renewal of the lease is under way
    std::chrono::steady_clock::time_point leaseRenewed_;
    TerminalModel model_;
    KeyRate rate_;
    std::array<char, 512> toneBuffer_{};  // a tone or a progress line
    std::string keys_;         // waiting for the game
    std::string keysWriting_;  // being written
    std::weak_ptr<PageConnection> player_;
    std::vector<std::weak_ptr<PageConnection>> spectators_;
    bool spectatorsAllowed_ = true;
    bool outputDone_ = false;
    bool exited_ = false;
    int exitStatus_ = 0;
    bool finished_ = false;
    bool endRequested_ = false;
    int pendingSignal_ = 0;  // sent before the process was there
    bool detachNoted_ = false;
    std::chrono::steady_clock::time_point lastKey_;
    std::chrono::steady_clock::time_point detachedSince_;
    std::optional<GameFigures> progress_;  // the game's last progress line
};

// The run's player chose to end it: finished now, outcome kEndedByChoice.
void endedByChoice(GameRecord& record);

// The record's recording replayed and its figures applied to the record;
// nothing, and the record unchanged, when it cannot be read.
std::optional<game::ReplayResult> applyFigures(RecordingStore& recordings, GameRecord& record);

}  // namespace server
