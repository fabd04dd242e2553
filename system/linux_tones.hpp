// The tones of a program on a Linux terminal: the speaker chosen at start
// (sound/open_speaker) sounds them; the console keeps their timing.
#pragma once

#include <memory>

#include "console/terminal_services.hpp"
#include "sound/speaker.hpp"

namespace con {

class LinuxTones final : public ToneOutput {
public:
    // `terminalFd` is the terminal the program draws on.
    explicit LinuxTones(int terminalFd);

    void startTone(int frequency, double seconds) override;
    // The program ends: a tone still sounding stops, and a file the speaker
    // writes is completed.
    void stop();

private:
    std::unique_ptr<sound::Speaker> speaker_;
};

}  // namespace con
