// The game's terminal in a page: keys decoded from the bytes the page's
// terminal sends, frames made by the same frame writer as on a Linux
// terminal (the page's terminal is exactly 80 x 25 and takes the 16 colours
// as a server game's terminal does), every wait the host's, and tones
// handed to the host.
#pragma once

#include <string>
#include <vector>

#include "console/frame_writer.hpp"
#include "console/key_decoder.hpp"
#include "console/key_queue.hpp"
#include "console/terminal.hpp"
#include "host.hpp"

namespace web {

class WebTerminal final : public con::Terminal, private con::ToneOutput {
public:
    explicit WebTerminal(Host& host);

    void present(const con::Screen& screen, bool cursorVisible) override;
    std::string takeQueuedKey() override;
    void queueTypedKeys() override;
    void blockForQueuedKey() override;
    void blockForNewKey() override;
    double now() override { return host_.now(); }
    void sleepUntil(double time) override;
    con::TimeOfDay timeOfDay() override { return host_.timeOfDay(); }
    con::Services services() override;

private:
    void startTone(int frequency, double seconds) override { host_.startTone(frequency, seconds); }
    // Decodes what the page has sent so far into the queue.
    void readInput();
    // One wait of the host for input, until the decoder's lone-Esc deadline
    // at most; ends the program when no input will come.
    void waitForInput();

    Host& host_;
    con::FrameWriter writer_;
    con::KeyDecoder decoder_;
    std::vector<std::string> decoded_;
    con::KeyQueue queue_;  // bounded as the Linux terminal's
};

}  // namespace web
