#include "server/client/answer_wait.hpp"

#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <system_error>

#include "console/keys.hpp"

namespace client {

namespace {

// Wakes the terminal's wait every `period`, so that the loop runs and the
// deadline is seen; a key or a signal wakes it at once.
class Ticker {
public:
    explicit Ticker(std::chrono::milliseconds period) : fd_(timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC)) {
        if (fd_ < 0) throw std::system_error(errno, std::system_category(), "timerfd_create");
        const timespec every{0, static_cast<long>(std::chrono::nanoseconds(period).count())};
        const itimerspec ticks{every, every};
        timerfd_settime(fd_, 0, &ticks, nullptr);
    }
    Ticker(const Ticker&) = delete;
    Ticker& operator=(const Ticker&) = delete;
    ~Ticker() { close(fd_); }
    int fd() const { return fd_; }
    void drain() const {
        std::uint64_t ticks = 0;
        [[maybe_unused]] const auto got = read(fd_, &ticks, sizeof ticks);
    }

private:
    int fd_;
};

}  // namespace

void AnswerWait::until(boost::asio::io_context& io, const std::function<bool()>& done, const std::string& server) {
    const Ticker ticker(std::chrono::milliseconds(50));
    const auto deadline = std::chrono::steady_clock::now() + kAnswerTime;
    for (;;) {
        io.poll();
        io.restart();
        if (done()) return;
        // Keys typed meanwhile are for no one but Esc.
        for (std::string key; !(key = terminal_.takeQueuedKey()).empty();)
            if (key == con::keys::esc) throw con::ProgramEnded{};
        if (std::chrono::steady_clock::now() >= deadline)
            throw con::ProgramFailed{"vimba-client: the server at " + server + " did not answer within " +
                                     std::to_string(kAnswerTime.count()) + " seconds"};
        input_.blockForInput(ticker.fd());
        ticker.drain();
    }
}

}  // namespace client
