// The whole game is replayed for any page (its screens depend on every key
// before), but frames are written only from the keyframe before the page.
#include "server/play/replay_frames.hpp"

#include <sstream>

#include "console/frame_writer.hpp"
#include "console/recording.hpp"
#include "console/replay_terminal.hpp"
#include "game/replay.hpp"

namespace server {

namespace {

// Receives each screen of the replay in order and turns those of the requested page into frames.
// With from 120 and count 10, written_ is 120 / 50 * 50 = 100 and end_ is 130: steps 100 to 129 go
// through the writer, and 120 to 129 are kept.
class FrameCollector final : public con::ReplayControls {
public:
    FrameCollector(ReplayFrames& out, std::size_t from, std::size_t count)
        : out_(out), written_(from / kKeyframeEvery * kKeyframeEvery), from_(from), end_(from + count) {
        writer_.setExactFit(true);
    }
    void beforeKey(std::size_t, const con::Screen& shown) override { add(shown); }
    void atEnd(std::size_t, const con::Screen& shown) override { add(shown); }

private:
    void add(const con::Screen& shown) {
        // Counted before the range check, so total covers the whole replay and not just the page.
        const std::size_t step = out_.total++;
        if (step < written_ || step >= end_) return;
        // With its last screen forgotten, the writer draws this one whole.
        if (step % kKeyframeEvery == 0) writer_.forget();
        // Steps before from_ are written too, though dropped, because each frame is the difference
        // from the screen the writer saw last.
        std::string frame = writer_.frame(shown, false);
        if (step >= from_) out_.steps.push_back(std::move(frame));
    }

    ReplayFrames& out_;
    con::FrameWriter writer_;
    std::size_t written_, from_, end_;
};

}  // namespace

std::optional<ReplayFrames> replayFrames(std::string_view text, std::size_t from, std::size_t count) {
    try {
        std::istringstream in{std::string(text)};
        const con::recording::Recording recording = con::recording::readRecording(in);
        ReplayFrames frames;
        frames.from = from;
        FrameCollector collector(frames, from, count);
        game::replayInMemory(recording, collector);
        return frames;
    } catch (const con::recording::FormatError&) {
        return std::nullopt;
    } catch (const con::ProgramFailed&) {
        return std::nullopt;
    }
}

}  // namespace server
