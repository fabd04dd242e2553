// The game never waits for a page and a page never waits for the game: the
// terminal is always read (pages queue what they are sent), and keys go to
// the game from a bounded queue that drops what does not fit.
#include "server/play/live_game.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <iostream>
#include <system_error>

#include "server/off_loop.hpp"
#include "server/play/game_progress.hpp"
#include "server/storage/storage_error.hpp"
#include "server/wire/protocol.hpp"

namespace server {

namespace {

namespace net = boost::asio;
using Clock = std::chrono::steady_clock;

constexpr auto kIdleCheck = std::chrono::seconds(5);
// How soon keys the database could not take are offered again.
constexpr auto kKeepRetry = std::chrono::milliseconds(100);
// Reads of a game's terminal in one turn of the loop: a game that writes
// without a pause gets the rest on a later turn, after the other games.
constexpr int kReadsPerTurn = 4;

double secondsSince(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// The bytes that would stop or signal the game rather than reach it as keys
// (Ctrl-C, Ctrl-Z, Ctrl-\): a page cannot end or freeze its game that way.
std::string withoutSignalBytes(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (const char c : bytes)
        if (c != '\x03' && c != '\x1a' && c != '\x1c') out += c;
    return out;
}

std::string exitDescription(int status) {
    if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
    return "status " + std::to_string(WEXITSTATUS(status));
}

// The server opens a game's recording and hands the game only that
// descriptor: the recordings folder is the server's, so a game can neither
// open another game's recording nor make a file. A new game's file must not
// be there yet; a continued one must.
struct RecordingDescriptor {
    int fd;
    RecordingDescriptor(const std::filesystem::path& file, bool existing)
        : fd(::open(file.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | (existing ? 0 : O_CREAT | O_EXCL), 0600)) {
        if (fd < 0) throw std::system_error(errno, std::generic_category(), "open " + file.filename().string());
    }
    ~RecordingDescriptor() { ::close(fd); }
    RecordingDescriptor(const RecordingDescriptor&) = delete;
    RecordingDescriptor& operator=(const RecordingDescriptor&) = delete;
};

}  // namespace

void endedByChoice(GameRecord& record) {
    record.status = GameStatus::finished;
    record.figures.outcome = kEndedByChoice;
    record.ended = static_cast<std::int64_t>(std::time(nullptr));
}

std::optional<game::ReplayResult> applyFigures(RecordingStore& recordings, GameRecord& record) {
    const std::optional<std::string> text = recordings.read(record.id);
    std::optional<game::ReplayResult> replay = text ? replayRecording(*text) : std::nullopt;
    if (replay) applyReplay(record, *replay);
    return replay;
}

std::shared_ptr<LiveGame> LiveGame::start(PlayContext& ctx, GameRecord record, bool resume,
                                          const std::string& clock) {
    const std::filesystem::path file =
        resume ? ctx.recordings.fileToResume(record.id) : ctx.recordings.fileFor(record.id);
    // Open until the launcher has handed it to the game.
    const auto recording = std::make_shared<const RecordingDescriptor>(file, resume);
    GameLaunch launch{ctx.settings.vimba,
                      {resume ? "--resume-fd" : "--record-fd", std::to_string(kRecordingDescriptor)},
                      file.parent_path(),
                      ctx.settings.limits,
                      ctx.settings.runAs,
                      recording->fd};
    const std::string& startClock = clock.empty() ? ctx.settings.gameClock : clock;
    if (!resume && !startClock.empty()) launch.arguments.insert(launch.arguments.end(), {"--clock", startClock});
    // The recording holds no language: a game continued gets its own again.
    if (record.language == "en") launch.arguments.insert(launch.arguments.end(), {"--lang", "en"});
    record.status = GameStatus::live;
    auto game = std::make_shared<LiveGame>(ctx, std::move(record));
    ctx.live[game->id()] = game;
    game->scheduleIdleCheck();
    offLoop(
        {ctx.launcher, ctx.io.get_executor()},
        [launch = std::move(launch), recording]() -> Launched {
            try {
                return startGame(launch);
            } catch (const std::system_error& e) {
                return std::string(e.what());
            }
        },
        [game](Launched result) { game->launched(std::move(result)); });
    return game;
}

LiveGame::LiveGame(PlayContext& ctx, GameRecord record)
    : ctx_(ctx),
      record_(std::move(record)),
      terminal_(ctx.io),
      tones_(ctx.io),
      idleTimer_(ctx.io),
      leaseTimer_(ctx.io),
      model_(kGameRows, kGameColumns),
      rate_(ctx.settings.limits.keysPerSecond, ctx.settings.limits.keyBurst),
      lastKey_(Clock::now()),
      detachedSince_(Clock::now()) {
    spectatorsAllowed_ = record_.spectators;
}

void LiveGame::launched(Launched result) {
    if (const std::string* why = std::get_if<std::string>(&result)) {
        std::clog << "vimba-server: game " << record_.id << " not started: " << *why << '\n';
        sendEvent(protocol::error("the game could not be started: " + *why), false);
        outputDone_ = true;
        exited(W_EXITCODE(127, 0));
        return;
    }
    process_ = std::get<GameProcess>(result);
    terminal_.assign(process_.terminal);
    tones_.assign(process_.tones);
    // Read only when it has bytes, never waiting in the read.
    boost::system::error_code ignored;
    terminal_.non_blocking(true, ignored);
    readTerminal();
    readTones();
    // It may have ended, and been reaped, before its process id was known here.
    if (const auto ended = ctx_.unclaimedExits.extract(process_.pid)) return exited(ended.mapped());
    if (pendingSignal_ != 0) ::kill(process_.pid, pendingSignal_);
    writeKeys();
}

LiveGame::~LiveGame() {
    boost::system::error_code ignored;
    terminal_.close(ignored);
    tones_.close(ignored);
}

std::size_t LiveGame::spectatorCount() const {
    return static_cast<std::size_t>(
        std::count_if(spectators_.begin(), spectators_.end(), [](const auto& s) { return !s.expired(); }));
}

double LiveGame::idleSeconds() const { return secondsSince(lastKey_); }

GameRecord LiveGame::lobbyRecord() const {
    GameRecord shown = record_;
    if (progress_) {
        shown.figures = *progress_;
        shown.figures.outcome.clear();
    }
    return shown;
}

void LiveGame::attachPlayer(const std::shared_ptr<PageConnection>& page) {
    if (auto old = player_.lock(); old && old != page) {
        old->event(protocol::error("the game was opened in another page"), false);
        old->leaveGame();
    }
    player_ = page;
    detachNoted_ = false;
    page->stream(shareBytes(model_.picture()), model_);
}

bool LiveGame::takesSpectators() {
    std::erase_if(spectators_, [](const auto& s) { return s.expired(); });
    return spectatorsAllowed_ && spectators_.size() < ctx_.settings.limits.maxSpectatorsPerGame;
}

void LiveGame::attachSpectator(const std::shared_ptr<PageConnection>& page) {
    if (!takesSpectators()) return;
    spectators_.push_back(page);
    page->stream(shareBytes(model_.picture()), model_);
}

void LiveGame::detach(const PageConnection* page) {
    if (player_.lock().get() == page) player_.reset();
    std::erase_if(spectators_, [page](const auto& s) {
        const auto v = s.lock();
        return !v || v.get() == page;
    });
}

void LiveGame::typed(const PageConnection* from, std::string_view bytes) {
    if (player_.lock().get() != from || exited_) return;
    const std::string keys = withoutSignalBytes(bytes);
    if (keys.empty()) return;
    const double now = std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
    // A message is taken whole or dropped whole, so that an escape sequence
    // is never cut into keys of its own.
    std::size_t waiting = keys_.size();
    for (const std::string& m : unkept_) waiting += m.size();
    if (waiting + keys.size() > ctx_.settings.limits.keyQueueBytes) return;
    if (!rate_.admit(now, keys.size())) return;
    lastKey_ = Clock::now();
    if (epoch_) {
        unkept_.push_back(keys);
        return keepKeys();
    }
    keys_ += keys;
    writeKeys();
}

void LiveGame::keepKeys() {
    // One message at a time, in order; none while a try is due later.
    if (keeping_ || keepRetry_ || unkept_.empty() || fenced_) return;
    try {
        if (!based_) {
            // The recording as the game has written it before its first
            // key: its header, or the recording it was resumed from.
            const std::optional<std::string> base = ctx_.recordings.read(record_.id);
            if (!base || std::count(base->begin(), base->end(), '\n') < 2) return unkept_.clear();
            if (!ctx_.keyLog->setBase(record_.id, *epoch_, *base)) return fence();
            based_ = true;
        }
    } catch (const StorageError& e) {
        return keepLater(e.what());
    }
    keeping_ = true;
    ctx_.keyLog->append(record_.id, *epoch_, unkept_.front(), [weak = weak_from_this()](LeaseWrite written) {
        const auto self = weak.lock();
        if (!self) return;
        self->keeping_ = false;
        if (self->fenced_) return;
        if (written == LeaseWrite::lost) return self->fence();
        if (written == LeaseWrite::failed) return self->keepLater("PostgreSQL: the keys could not be kept");
        self->keys_ += self->unkept_.front();
        self->unkept_.pop_front();
        self->writeKeys();
        self->keepKeys();
    });
}

// The keys wait, in order, until the database takes them; the lease decides
// how long the game may wait at all.
void LiveGame::keepLater(const std::string& why) {
    storageFailed(ctx_.storage, why);
    keepRetry_ = std::make_unique<net::steady_timer>(ctx_.io, kKeepRetry);
    keepRetry_->async_wait([weak = weak_from_this()](const boost::system::error_code& ec) {
        const auto self = weak.lock();
        if (ec || !self) return;
        self->keepRetry_.reset();
        self->keepKeys();
    });
}

void LiveGame::holdLease(std::int64_t epoch) {
    epoch_ = epoch;
    leaseRenewed_ = Clock::now();
    renewLease();
}

void LiveGame::renewLease() {
    // A third of the lease: two renewals may fail before it runs out.
    leaseTimer_.expires_after(std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kLeaseSeconds / 3)));
    leaseTimer_.async_wait([weak = weak_from_this()](const boost::system::error_code& ec) {
        const auto self = weak.lock();
        if (ec || !self || self->exited_ || self->fenced_) return;
        // Unrenewed for the lease's time (the database out of reach, or its
        // answer not come), the game may be another server's already.
        if (secondsSince(self->leaseRenewed_) >= kLeaseSeconds) return self->fence();
        if (!self->renewing_) {
            self->renewing_ = true;
            const auto asked = Clock::now();
            self->ctx_.keyLog->renewLater(self->record_.id, *self->epoch_, [weak, asked](LeaseWrite written) {
                const auto game = weak.lock();
                if (!game) return;
                game->renewing_ = false;
                if (written == LeaseWrite::lost) return game->fence();
                if (written == LeaseWrite::done) game->leaseRenewed_ = asked;
            });
        }
        self->renewLease();
    });
}

void LiveGame::fence() {
    if (fenced_) return;
    fenced_ = true;
    unkept_.clear();
    leaseTimer_.cancel();
    std::clog << "vimba-server: game " << record_.id << " is another server's now; this one lets it go\n";
    kill();
}

// Whether the game is still this server's as its process ends: its
// recording is then the base its keys go on from, for whoever goes on.
bool LiveGame::leaseHeldAtEnd(const StoredReplay& stored) {
    if (fenced_) return false;
    if (!epoch_) return true;
    try {
        if (stored.text ? ctx_.keyLog->setBase(record_.id, *epoch_, *stored.text)
                        : ctx_.keyLog->renew(record_.id, *epoch_))
            return true;
    } catch (const StorageError& e) {
        storageFailed(ctx_.storage, e.what());
    }
    fenced_ = true;
    return false;
}

void LiveGame::allowSpectators(const PageConnection* from, bool allowed) {
    if (player_.lock().get() != from) return;
    setSpectatorsAllowed(allowed);
    // The player's choice for this game holds when it is continued.
    record_.spectators = allowed;
    ctx_.games.update(record_);
}

void LiveGame::setSpectatorsAllowed(bool allowed) {
    spectatorsAllowed_ = allowed;
    if (allowed) return;
    for (auto& s : spectators_)
        if (const auto v = s.lock()) {
            v->event(protocol::error("the player stopped the watching"), false);
            v->leaveGame();
        }
    spectators_.clear();
}

void LiveGame::writeKeys() {
    if (!keysWriting_.empty() || keys_.empty() || exited_ || process_.pid < 0) return;
    keysWriting_.swap(keys_);
    terminal_.async_write_some(net::buffer(keysWriting_),
                               [self = shared_from_this()](const boost::system::error_code& ec, std::size_t n) {
                                   if (ec) {
                                       self->keysWriting_.clear();
                                       return;
                                   }
                                   self->keysWriting_.erase(0, n);
                                   self->keys_.insert(0, self->keysWriting_);
                                   self->keysWriting_.clear();
                                   self->writeKeys();
                               });
}

// The terminal is read only once it has bytes, into the loop's one buffer,
// until a read comes back short (it is empty then: the next bytes wake the
// wait again).
void LiveGame::readTerminal() {
    terminal_.async_wait(net::posix::descriptor_base::wait_read,
                         [self = shared_from_this()](const boost::system::error_code& ec) {
                             if (ec) {
                                 self->outputDone_ = true;
                                 self->maybeFinish();
                                 return;
                             }
                             self->drainTerminal();
                         });
}

void LiveGame::drainTerminal() {
    std::array<char, 16384>& buffer = ctx_.terminalReads;
    for (int reads = 0; reads < kReadsPerTurn; ++reads) {
        boost::system::error_code ec;
        const std::size_t n = terminal_.read_some(net::buffer(buffer), ec);
        if (ec == net::error::would_block || ec == net::error::try_again) return readTerminal();
        if (ec) {
            // The game's side is closed (EIO, or the end of the stream).
            outputDone_ = true;
            maybeFinish();
            return;
        }
        publish({buffer.data(), n});
        if (n < buffer.size()) return readTerminal();
    }
    net::post(ctx_.io, [self = shared_from_this()] { self->drainTerminal(); });
}

void LiveGame::readTones() {
    tones_.async_read_some(net::buffer(toneBuffer_),
                           [self = shared_from_this()](const boost::system::error_code& ec, std::size_t n) {
                               if (ec) return;
                               int frequency = 0;
                               double seconds = 0;
                               const std::string_view line(self->toneBuffer_.data(), n);
                               if (protocol::parseToneLine(line, frequency, seconds))
                                   self->sendEvent(protocol::tone(frequency, seconds), true);
                               else if (std::optional<GameFigures> progress = parseProgressLine(line))
                                   self->progress_ = std::move(*progress);
                               self->readTones();
                           });
}

void LiveGame::publish(std::string_view bytes) {
    model_.feed(bytes);
    const SharedBytes piece = shareBytes(std::string(bytes));
    if (const auto p = player_.lock()) p->stream(piece, model_);
    for (const auto& s : spectators_)
        if (const auto v = s.lock()) v->stream(piece, model_);
}

void LiveGame::sendEvent(const std::string& json, bool droppable) {
    if (const auto p = player_.lock()) p->event(json, droppable);
    for (const auto& s : spectators_)
        if (const auto v = s.lock()) v->event(json, droppable);
}

void LiveGame::scheduleIdleCheck() {
    // Often enough that a short limit is kept to within half of itself.
    const auto halfLimit =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(ctx_.settings.limits.idleSeconds / 2));
    idleTimer_.expires_after(std::min<Clock::duration>(kIdleCheck, halfLimit));
    idleTimer_.async_wait([weak = weak_from_this()](const boost::system::error_code& ec) {
        const auto self = weak.lock();
        if (ec || !self || self->exited_) return;
        const Limits& limits = self->ctx_.settings.limits;
        // The player's page may be gone without a word: its absence counts
        // from when it is first seen.
        if (self->player_.expired() && !self->detachNoted_) {
            self->detachNoted_ = true;
            self->detachedSince_ = Clock::now();
        }
        const bool detached = self->player_.expired() && secondsSince(self->detachedSince_) > limits.detachedSeconds;
        if (secondsSince(self->lastKey_) > limits.idleSeconds || detached) self->terminate();
        self->scheduleIdleCheck();
    });
}

void LiveGame::terminate() { sendSignal(SIGTERM); }

void LiveGame::endRun() {
    endRequested_ = true;
    terminate();
}

void LiveGame::kill() { sendSignal(SIGKILL); }

void LiveGame::sendSignal(int number) {
    if (exited_) return;
    if (process_.pid > 0)
        ::kill(process_.pid, number);
    else if (pendingSignal_ != SIGKILL)
        pendingSignal_ = number;
}

void LiveGame::exited(int status) {
    exitStatus_ = status;
    exited_ = true;
    idleTimer_.cancel();
    leaseTimer_.cancel();
    maybeFinish();
}

void LiveGame::maybeFinish() {
    if (!outputDone_ || !exited_ || finished_) return;
    finished_ = true;
    // One replay, on the worker pool, gives the record and the hall of
    // fame's verdict; the game is among the live ones until it is written.
    offLoop(
        {ctx_.pool, ctx_.io.get_executor()},
        [&recordings = ctx_.recordings, id = record_.id] { return replayStored(recordings, id); },
        [self = shared_from_this()](StoredReplay stored) { self->finish(stored); });
}

void LiveGame::finish(const StoredReplay& stored) {
    if (!leaseHeldAtEnd(stored)) {
        // Another server goes on with the game from its kept keys; this one
        // writes nothing more for it, and sends its pages there.
        if (const auto p = player_.lock()) p->goElsewhere();
        for (const auto& s : spectators_)
            if (const auto v = s.lock()) v->goElsewhere();
        ctx_.live.erase(record_.id);
        return;
    }
    GameRecord done = record_;
    done.status = GameStatus::resumable;
    if (stored.replay) {
        applyReplay(done, *stored.replay);
        if (done.status == GameStatus::finished) done.ended = static_cast<std::int64_t>(std::time(nullptr));
    } else {
        // No recording at all: the game never started; nothing to resume.
        done.status = GameStatus::finished;
        done.figures.outcome = "none";
        done.ended = static_cast<std::int64_t>(std::time(nullptr));
    }
    if (endRequested_ && done.status != GameStatus::finished) endedByChoice(done);
    record_ = done;
    bool written = true;
    try {
        if (stored.text) ctx_.recordings.keep(record_.id, *stored.text);
        ctx_.games.update(record_);
    } catch (const StorageError& e) {
        // Left live in the database: the next start makes it resumable
        // from its recording, or checks its end.
        written = false;
        storageFailed(ctx_.storage, e.what());
    }
    std::clog << "vimba-server: game " << record_.id << " "
              << (record_.status == GameStatus::finished ? "finished: " + record_.figures.outcome : std::string("stopped"))
              << " (" << exitDescription(exitStatus_) << ")\n";
    sendEvent(protocol::ended(record_.id, record_.status == GameStatus::finished, record_.figures.outcome, ctx_.stopping),
              false);
    if (const auto p = player_.lock()) p->leaveGame();
    for (const auto& s : spectators_)
        if (const auto v = s.lock()) v->leaveGame();
    if (epoch_) {
        try {
            // Kept in its recording now: another server may take it at once.
            ctx_.keyLog->release(record_.id, *epoch_);
        } catch (const StorageError& e) {
            storageFailed(ctx_.storage, e.what());
        }
    }
    // Out of the live games before its end is raised: whoever hears of it
    // finds it stored, not live.
    ctx_.live.erase(record_.id);
    if (!written || !ctx_.gameEnded) return;
    try {
        ctx_.gameEnded({record_, stored.text, stored.replay});
    } catch (const StorageError& e) {
        storageFailed(ctx_.storage, e.what());
    }
}

}  // namespace server
