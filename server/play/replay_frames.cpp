#include "server/play/replay_frames.hpp"

#include "console/frame_writer.hpp"
#include "console/recording.hpp"
#include "console/replay_terminal.hpp"
#include "game/replay.hpp"

namespace server {

namespace {

class FrameCollector final : public con::ReplayControls {
public:
    explicit FrameCollector(ReplayFrames& out) : out_(out) { writer_.setExactFit(true); }
    void beforeKey(std::size_t, const con::Screen& shown) override { add(shown); }
    void atEnd(std::size_t, const con::Screen& shown) override { add(shown); }

private:
    void add(const con::Screen& shown) {
        if (out_.steps.size() % kKeyframeEvery == 0) writer_.forget();
        out_.steps.push_back(writer_.frame(shown, false));
    }

    ReplayFrames& out_;
    con::FrameWriter writer_;
};

}  // namespace

std::optional<ReplayFrames> replayFrames(std::istream& in) {
    try {
        const con::recording::Recording recording = con::recording::readRecording(in);
        ReplayFrames frames;
        FrameCollector collector(frames);
        game::replayInMemory(recording, collector);
        return frames;
    } catch (const con::recording::FormatError&) {
        return std::nullopt;
    } catch (const con::ProgramFailed&) {
        return std::nullopt;
    }
}

}  // namespace server
