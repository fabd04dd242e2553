// A host that plays a key script on a clock of its own: each wait for a key
// with no deadline sends the next chunk of the script, as the page's
// terminal sends what one key press types; a wait with a deadline moves the
// clock to it. What the game shows, sounds and records is written down in
// one text. web/tests/script_host.mjs follows the same rules in JavaScript
// for the module, so the two texts must be the same bytes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "host.hpp"

namespace web {

// The script's text: the clock line ("HH:MM:SS.cc"), then one chunk a line,
// each byte as two lower-case hex digits. Throws std::invalid_argument.
struct KeyScript {
    con::TimeOfDay clock;
    std::vector<std::string> chunks;
};
KeyScript parseKeyScript(std::string_view text);

inline constexpr double kScriptStart = 100.0;   // the clock when the game starts
inline constexpr double kScriptKeyGap = 0.25;  // what a key press moves it on

class ScriptHost final : public Host {
public:
    explicit ScriptHost(KeyScript script) : script_(std::move(script)) {}

    std::string takeInput() override;
    bool wait(double deadline) override;
    double now() override { return now_; }
    con::TimeOfDay timeOfDay() override { return script_.clock; }
    void showFrame(std::string_view bytes) override;
    void startTone(int frequency, double seconds) override;
    void recordingStarted(std::string_view text) override;
    void keyRecorded(std::string_view line) override;

    // Every frame as "frame N\n" and its bytes, every tone as
    // "tone F MICROSECONDS\n", in the order they came.
    const std::string& log() const { return log_; }
    const std::string& recording() const { return recording_; }

private:
    KeyScript script_;
    std::size_t next_ = 0;
    std::string pending_;
    double now_ = kScriptStart;
    std::string log_;
    std::string recording_;
};

}  // namespace web
