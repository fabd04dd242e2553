// The tones of a program on a Linux terminal: the speaker chosen at start
// (sound/open_speaker) sounds them; the console keeps their timing.
#pragma once

#include <memory>
#include <string>

#include "console/terminal_services.hpp"
#include "sound/speaker.hpp"

namespace con {

class LinuxTones final : public ToneOutput {
public:
    // `terminalFd` is the terminal the program draws on. Nothing here waits.
    explicit LinuxTones(int terminalFd);

    // Why the run is silent when a sound file was asked for, or nothing.
    const std::string& problem() const { return problem_; }

    void startTone(int frequency, double seconds) override;
    // The program ends: a tone still sounding stops, and a file the speaker
    // writes is completed.
    void stop();

private:
    std::string problem_;
    std::unique_ptr<sound::Speaker> speaker_;
};

}  // namespace con
