// The Linux terminal's core: frames from the frame writer in one write each,
// keys from the key decoder, waits in poll(2), the signals and the notice
// shown while the window is too small. It also holds the services the
// programs use on a real terminal (files, the shell and directory, tones),
// each in a file of its own.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "console/frame_writer.hpp"
#include "console/key_decoder.hpp"
#include "console/key_queue.hpp"
#include "console/terminal.hpp"
#include "console/window_size.hpp"
#include "system/input_wait.hpp"
#include "system/linux_files.hpp"
#include "system/linux_shell.hpp"
#include "system/linux_tones.hpp"
#include "system/terminal_session.hpp"

namespace con {

class LinuxTerminal final : public Terminal, public InputWait {
public:
    explicit LinuxTerminal(std::string_view programName);

    // Why the run is silent when a sound file was asked for, or nothing.
    const std::string& soundProblem() const { return tones_.problem(); }

    // Waits, if need be, for a window large enough for the picture.
    void start() { serviceSignals(true); }

    void present(const Screen& screen, bool cursorVisible) override;
    std::string takeQueuedKey() override;
    void queueTypedKeys() override;
    void blockForQueuedKey() override;
    void blockForNewKey() override;
    double now() override;
    void sleepUntil(double time) override;
    TimeOfDay timeOfDay() override;
    Services services() override { return {&tones_, &files_, &shell_, nullptr}; }

    void handleSignals() override { serviceSignals(); }
    void blockForInput(int file) override;

    // Runs `work` with the terminal's modes as they were found, so that a
    // command reads and echoes as usual, then takes raw mode back and forgets
    // what the terminal showed. `work` gets the wake descriptor, readable
    // once a signal arrives, and asks the second argument whether a
    // terminating one has.
    std::string outsideRawMode(
        const std::function<std::string(int wakeFd, const std::function<bool()>& terminating)>& work);

    // A tone still sounding stops, and its file is completed; colours reset,
    // the cursor shown where the console's stood, the modes as they were
    // found.
    void giveBack();
    // The terminal was given back with its cursor inside a line.
    bool givenBackInsideLine() const { return presented_ && writer_.releasedInsideLine(); }
    [[noreturn]] void endBySignal(int signal) { session_.dieBy(signal); }

private:
    static constexpr int kKeysPerHangUpLook = 32;

    void serviceSignals(bool checkSize = false);
    void waitForSignalDroppingKeys();
    void dropTypedKeys();
    void readInput(double t);
    void writeAll(std::string_view bytes);
    void checkHangUp();
    [[noreturn]] void hangUp();

    std::string name_;
    LinuxTones tones_;
    TerminalSession session_;
    FrameWriter writer_;
    KeyDecoder decoder_;
    // The keys of one read, kept so that decoding a flood allocates nothing.
    std::vector<std::string> decoded_;
    KeyQueue queue_;
    WindowSize window_;
    int rowsNeeded_ = kViewportRows;
    bool presented_ = false;
    // The first key taken looks at once.
    int takenSinceHangUpLook_ = kKeysPerHangUpLook - 1;
    LinuxFiles files_;
    LinuxShell shell_;
};

}  // namespace con
