// Waiting for the server: its answer is read on an event loop while the
// terminal is waited on, so that nothing the player does waits behind it.
// Esc leaves the client at once, Ctrl-C ends it as anywhere else, and a
// server that takes the connection and never answers is given up on after
// a few seconds with a line saying so; the terminal is given back each way.
#pragma once

#include <boost/asio/io_context.hpp>

#include <chrono>
#include <functional>
#include <string>

#include "console/terminal.hpp"
#include "system/input_wait.hpp"

namespace client {

// How long one call to the server (a connection and its answer, a
// request and its answer) may take.
inline constexpr std::chrono::seconds kAnswerTime{5};

class AnswerWait {
public:
    AnswerWait(con::Terminal& terminal, con::InputWait& input) : terminal_(terminal), input_(input) {}

    // Runs `io` until `done` says so. Throws con::ProgramFailed naming
    // `server` when kAnswerTime passes first, con::ProgramEnded on Esc; a
    // signal is acted on as the terminal acts on it. What is still pending
    // on `io` is dropped with it, never run.
    void until(boost::asio::io_context& io, const std::function<bool()>& done, const std::string& server);

    // The terminal's wait, for a session that waits on its own socket.
    con::InputWait& input() { return input_; }

private:
    con::Terminal& terminal_;
    con::InputWait& input_;
};

}  // namespace client
