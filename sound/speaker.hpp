// The speaker behind the terminal: tones start when the program says and go
// on while it runs; the program keeps the timing rule itself, so a speaker
// never waits. Times are seconds on the terminal's monotonic clock.
#pragma once

namespace sound {

class Speaker {
public:
    virtual ~Speaker() = default;
    // Sounds `frequency` hertz (0: silence) for `seconds`, asked for at
    // `now`: from then on, or straight after the tone before it when that
    // one still sounds (ToneTimeline places it).
    virtual void start(double now, int frequency, double seconds) = 0;
    // The program ends at `now`: a tone still sounding stops, and whatever
    // the speaker writes is completed.
    virtual void stop(double now) = 0;
};

// Where there is nothing to sound on.
class SilentSpeaker final : public Speaker {
public:
    void start(double, int, double) override {}
    void stop(double) override {}
};

}  // namespace sound
