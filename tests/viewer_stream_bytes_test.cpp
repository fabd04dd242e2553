// The bytes a terminal gets for a whole text stream through the viewer: every
// frame the frame writer makes for it, from the first to the last page, must
// stay what it is, byte for byte, whatever is done to make the stream faster.
// The stream is a fixed text of words, digits, punctuation and line breaks,
// enough for fifty pages, with a key at every page pause.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "console/console.hpp"
#include "console/frame_writer.hpp"
#include "console/keys.hpp"
#include "console/testing.hpp"
#include "viewer/viewer.hpp"

namespace {

// Every frame, as the Linux terminal would write it.
class FramedTerminal final : public con::ScriptedTerminal {
public:
    void present(const con::Screen& screen, bool cursorVisible) override {
        ScriptedTerminal::present(screen, cursorVisible);
        bytes += writer_.frame(screen, cursorVisible);
    }
    void showLastPicture(const con::Screen& screen) override {
        present(screen, false);
        bytes += writer_.release();
        ScriptedTerminal::showLastPicture(screen);
    }
    std::string bytes;

private:
    con::FrameWriter writer_;
};

std::string text() {
    static const char* const kWords[] = {"kissa", "talo",  "Makkara", "oli",     "kerran", "ja",
                                         "Hirvi", "juoksee", "nopeasti", "kohti", "42",     "x{y}z"};
    std::mt19937 gen(7);
    std::string out;
    while (out.size() < 110'000) {
        out += kWords[gen() % 12];
        out += gen() % 9 == 0 ? ",\n" : " ";
    }
    return out;
}

std::uint64_t fnv1a(const std::string& bytes) {
    std::uint64_t h = 14695981039346656037ull;
    for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
    return h;
}

// A whole stream of pages through the viewer, every frame kept. On a
// terminal that says when its queue is empty, as the real one does, the
// letters between two looks at the keyboard go onto the screen in runs: the
// frames must be the same either way.
void expectTheFramesTheStreamAlwaysGave(bool reportEmptyQueue) {
    FramedTerminal term;
    if (reportEmptyQueue) term.reportEmptyQueue();
    term.addFile("kirja.txt", text());
    term.scriptText("kirja.txt\r");
    for (int page = 0; page < 60; ++page) term.script(" ");
    term.script(con::keys::esc);
    con::Console console(term);
    try {
        viewer::runViewer(console);
    } catch (const con::ProgramEnded&) {
    }
    ASSERT_TRUE(term.ended());
    EXPECT_EQ(term.bytes.size(), 86095u);
    EXPECT_EQ(fnv1a(term.bytes), 10294196248818982398ull) << "the frames differ from those the stream always gave";
}

TEST(ViewerStream, TheBytesOfAWholeStreamStayTheSame) { expectTheFramesTheStreamAlwaysGave(false); }

TEST(ViewerStream, TheBytesOfAWholeStreamInRunsAreTheSame) { expectTheFramesTheStreamAlwaysGave(true); }

}  // namespace
