// The tones of a program on a Linux terminal: the speaker chosen at the
// first tone (sound/open_speaker) sounds them; the console keeps their
// timing. A program without tones (the viewer, the advert) so never touches
// a sound device nor VIMBA_SOUND's file.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "console/terminal_services.hpp"
#include "sound/speaker.hpp"

namespace con {

class LinuxTones final : public ToneOutput {
public:
    // `terminalFd` is the terminal the program draws on; `ringBell` rings its
    // bell. Nothing here waits.
    LinuxTones(int terminalFd, std::function<void()> ringBell);

    // Why the run is silent when a sound file was asked for, or nothing.
    const std::string& problem() const { return problem_; }

    void startTone(int frequency, double seconds) override;
    // The program ends: a tone still sounding stops, and a file the speaker
    // writes is completed.
    void stop();

private:
    int terminalFd_;
    std::function<void()> ringBell_;
    std::string problem_;
    std::unique_ptr<sound::Speaker> speaker_;
};

}  // namespace con
