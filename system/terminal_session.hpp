// The terminal as the operating system sees it (system layer): its modes (raw while the
// program runs, exactly as found afterwards), its size, and the signals that
// concern it, which are turned into events the program handles in its own
// time, woken through a self-pipe.
#pragma once

namespace con {

struct SignalEvents {
    int terminate = 0;     // SIGINT, SIGTERM or SIGHUP, 0 for none
    bool suspend = false;  // Ctrl-Z
    bool resumed = false;  // continued after a stop
    bool resized = false;
};

struct TerminalSize {
    int rows = 0;
    int cols = 0;
};

// The size of the window of the terminal on stdout (or stdin); zero when
// there is none.
TerminalSize terminalSize();

class TerminalSession {
public:
    // Saves the modes of the terminal on stdin, switches to raw mode and
    // installs the signal handlers. There is one session per process.
    TerminalSession();
    ~TerminalSession();
    TerminalSession(const TerminalSession&) = delete;
    TerminalSession& operator=(const TerminalSession&) = delete;

    // Raw: bytes as typed, no echo, no output processing, reads that never
    // wait; Ctrl-C and Ctrl-Z still raise their signals.
    void enterRaw();
    // Puts back the modes exactly as they were found.
    void leaveRaw();

    // One memory load: whether a signal arrived since the last takeSignals.
    bool signalPending() const;
    SignalEvents takeSignals();
    // Readable whenever a signal has arrived; for poll(2).
    int wakeFd() const;
    // Empties the wake pipe, leaving the events to takeSignals.
    void clearWake();
    // The terminating signal that has arrived, or 0.
    int terminateRequested() const;

    TerminalSize size() const;

    // Stops the process as Ctrl-Z asks, with the modes given back, and
    // returns in raw mode once it is continued.
    void suspend();
    // Ends the process as `signal` would have, with the modes given back.
    [[noreturn]] void dieBy(int signal);
};

}  // namespace con
