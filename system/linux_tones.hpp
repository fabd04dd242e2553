// The tones of a program on a Linux terminal: the speaker chosen from the
// setting and what the machine offers (sound/open_speaker) sounds them; the
// console keeps their timing. The speaker is opened at the first tone that
// sounds, so a program that makes none (or only silences) never loads the
// audio library, touches a device or writes VIMBA_SOUND's file; the
// silences before it are handed over then, each at its own time, so the
// speaker places every tone as it would have from the start.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "console/terminal_services.hpp"
#include "sound/speaker.hpp"

namespace con {

class LinuxTones final : public ToneOutput {
public:
    // `terminalFd` is the terminal the program draws on; `ringBell` rings its
    // bell. A WAV file of the run starts now.
    LinuxTones(int terminalFd, std::function<void()> ringBell);

    // The first tone that sounds opens the speaker; nothing here waits.
    void startTone(int frequency, double seconds) override;
    // The program ends: a tone still sounding stops, and a file the speaker
    // writes is completed.
    void stop();

    // Why the run was silent when a sound file was asked for, or nothing.
    const std::string& problem() const { return problem_; }

private:
    struct Silence {
        double start;
        double seconds;
    };
    // Silences kept before the speaker is opened; past this many it is
    // opened anyway.
    static constexpr std::size_t kMostSilencesKept = 64;

    void open();

    int terminalFd_;
    double origin_;
    std::function<void()> ringBell_;
    std::string problem_;
    std::unique_ptr<sound::Speaker> speaker_;
    std::vector<Silence> silences_;
};

}  // namespace con
