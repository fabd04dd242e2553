// The spectators' picture: a model fed a game's bytes shows, after every
// chunk of them, the cells, cursor and pen a full terminal emulator shows,
// and writes the picture it would write; that picture gives a second
// terminal the same screen, so that the stream can go on from it. Bytes it
// does not act on are read to their end and never move it off its screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.hpp"
#include "console/frame_writer.hpp"
#include "console/keys.hpp"
#include "console/recording.hpp"
#include "console/replay_terminal.hpp"
#include "console/screen.hpp"
#include "console/testing.hpp"
#include "game/replay.hpp"
#include "server/wire/terminal_model.hpp"
#include "viewer/viewer.hpp"
#include "vterm_reference.hpp"

namespace {

using server::TerminalModel;

}  // namespace

namespace server {

void PrintTo(const TerminalModel::Cell& c, std::ostream* os) {
    *os << testing::PrintToString(c.glyph) << " fg " << c.fg << " bg " << c.bg << (c.blink ? " blink" : "");
}

}  // namespace server

namespace {

void expectSame(const TerminalModel& a, const TerminalModel& b, const std::string& when) {
    for (int row = 1; row <= 25; ++row)
        for (int col = 1; col <= 80; ++col)
            ASSERT_EQ(a.cell(row, col), b.cell(row, col)) << when << " at " << row << "," << col;
    EXPECT_EQ(a.cursorRow(), b.cursorRow()) << when;
    EXPECT_EQ(a.cursorCol(), b.cursorCol()) << when;
    EXPECT_EQ(a.cursorVisible(), b.cursorVisible()) << when;
}

// The bytes a game's terminal gets for a recording played again: a frame
// before every key, as the live game draws before it waits, and the bytes
// that give the terminal back at the end.
class StreamCollector final : public con::ReplayControls {
public:
    explicit StreamCollector(con::ColorDepth depth) : writer_(depth) { writer_.setExactFit(true); }
    void beforeKey(std::size_t index, const con::Screen& shown) override {
        bytes += writer_.frame(shown, index % 3 == 0);
    }
    void atEnd(std::size_t, const con::Screen& shown) override {
        bytes += writer_.frame(shown, false);
        bytes += writer_.release();
    }
    std::string bytes;

private:
    con::FrameWriter writer_;
};

std::string gameStream(const std::string& recording, con::ColorDepth depth) {
    std::istringstream in(recording);
    StreamCollector collector(depth);
    game::replayInMemory(con::recording::readRecording(in), collector);
    return collector.bytes;
}

// A character made, then keys drawn at random: moves, commands, answers.
std::string randomRecording(unsigned seed) {
    static const char* const kKeys[] = {"1", "2", "3", "4", "6", "7", "8", "9", "2", "4", "6", "8", "a", "b",
                                        "e", "i", "k", "l", "o", "p", "s", "t", "u", "v", "y", "Enter", "Space",
                                        "Backspace", "Up", "Down", "Left", "Right", "F1", "K", "L", "E"};
    std::mt19937 gen(seed);
    std::string text = "vimba-recording 1 vimba 1.0.0\nclock 1" + std::to_string(seed % 10) + ":00:00.00\n1 L e o Enter 2 1\n";
    for (int k = 0; k < 400; ++k) text += std::string(kKeys[gen() % std::size(kKeys)]) + (k % 20 == 19 ? "\n" : " ");
    return text + "\n";
}

// Every frame the viewer writes for a text of several pages.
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

std::string viewerStream() {
    std::string text;
    std::mt19937 gen(3);
    while (text.size() < 20'000) {
        text += std::string(1 + gen() % 9, static_cast<char>('a' + gen() % 26));
        text += gen() % 7 == 0 ? "\n" : gen() % 11 == 0 ? "\t" : " ";
        if (gen() % 13 == 0) text += "\x84\x94\xdb\xb0";  // code-page letters and blocks
    }
    FramedTerminal term;
    term.addFile("kirja.txt", text);
    term.scriptText("kirja.txt\r");
    for (int page = 0; page < 12; ++page) term.script(" ");
    term.script(con::keys::esc);
    con::Console console(term);
    try {
        viewer::runViewer(console);
    } catch (const con::ProgramEnded&) {
    }
    return term.bytes;
}

std::string fileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

struct Stream {
    std::string name;
    std::string bytes;
};

std::vector<Stream> streams() {
    std::vector<Stream> out;
    for (const auto& entry : std::filesystem::directory_iterator(GOLDEN_DIR)) {
        if (entry.path().extension() != ".rec") continue;
        const std::string recording = fileText(entry.path());
        const std::string name = entry.path().stem().string();
        out.push_back({name, gameStream(recording, con::ColorDepth::basic)});
        out.push_back({name + " in exact colours", gameStream(recording, con::ColorDepth::trueColor)});
    }
    for (unsigned seed : {1u, 2u, 3u}) out.push_back({"random keys " + std::to_string(seed), gameStream(randomRecording(seed), con::ColorDepth::basic)});
    out.push_back({"the viewer", viewerStream()});
    // The terminal's rules the frames do not lean on, but a stream may meet:
    // wrapping, scrolling, tabs, back steps, partial erases, the default colours.
    out.push_back({"edges",
                   "\x1b[0;33;44m\x1b[24;75Habcdefghijklmnop\n\nq\x1b[25;80Hx\ny\x1b[5;78H\b\bz\t\tw\r\x1b[3Cv"
                   "\x1b[10;10H\x1b[0;91;102;5m\x1b[1J\x1b[12;40H\x1b[0J\x1b[8;20H\x1b[1K\x1b[9;20H\x1b[2K\x1b[39;49mu"
                   "\x1b[38;2;1;2;3;48;2;200;100;0m\xe2\x96\x88\x1b[7G\x1b[3dA\x1b[2EB\x1b[FC\x1b[4`D\x1b[2eE\x1b[2aF"
                   "\x1b[1;80HG\x1b[1;80HH\x1b[5XI\x1b[?25l\x1b[?25hJ"});
    return out;
}

// Fed in chunks of any length, as a terminal's reads cut a stream; after
// every chunk the model must show what the emulator shows. That emulator
// loses a character whose first byte ends one write (a terminal's reads
// may well end there): such a byte is held back from it for the next chunk.
void expectFollows(const Stream& stream, unsigned seed) {
    TerminalModel model(25, 80);
    test_support::VtermReference reference(25, 80);
    std::mt19937 gen(seed);
    std::string heldBack;
    for (std::size_t at = 0; at < stream.bytes.size();) {
        const std::size_t n = std::min<std::size_t>(stream.bytes.size() - at, 1 + gen() % 600);
        const std::string_view chunk(stream.bytes.data() + at, n);
        model.feed(chunk);
        std::string forReference = heldBack + std::string(chunk);
        heldBack.clear();
        if (static_cast<unsigned char>(forReference.back()) >= 0xC0) {
            heldBack = forReference.back();
            forReference.pop_back();
        }
        reference.feed(forReference);
        at += n;
        for (int row = 1; row <= 25; ++row)
            for (int col = 1; col <= 80; ++col)
                ASSERT_EQ(model.cell(row, col), reference.cell(row, col))
                    << stream.name << " after byte " << at << " at " << row << "," << col;
        ASSERT_EQ(model.cursorRow(), reference.cursorRow()) << stream.name << " after byte " << at;
        ASSERT_EQ(model.cursorCol(), reference.cursorCol()) << stream.name << " after byte " << at;
        ASSERT_EQ(model.cursorVisible(), reference.cursorVisible()) << stream.name << " after byte " << at;
        // The picture covers the exact colours and the pen as well; after
        // it, a sequence or character the chunk left unfinished, as it came.
        const std::string picture = model.picture();
        const std::string drawn = reference.picture();
        ASSERT_EQ(picture.substr(0, drawn.size()), drawn) << stream.name << " after byte " << at;
        ASSERT_TRUE(std::string_view(stream.bytes).substr(0, at).ends_with(picture.substr(drawn.size())))
            << stream.name << " after byte " << at;
    }
}

TEST(TerminalModel, ShowsWhatAFullTerminalShowsAfterEveryChunkOfTheGamesAndTheViewersStreams) {
    const std::vector<Stream> all = streams();
    ASSERT_GE(all.size(), 20u) << "the golden games are missing";
    unsigned seed = 0;
    for (const Stream& stream : all) {
        ASSERT_GT(stream.bytes.size(), 100u) << stream.name;
        expectFollows(stream, ++seed);
    }
}

TEST(TerminalModel, ThePictureDrawsWhatTheStreamDrewAndTheStreamGoesOnFromIt) {
    con::Screen screen;
    con::FrameWriter writer;
    writer.setExactFit(true);
    TerminalModel live(25, 80);
    // A few frames of colours, blink and code-page glyphs, as the game writes them.
    for (int step = 0; step < 6; ++step) {
        for (int i = 0; i < 30; ++i) {
            screen.locate(1 + (step * 7 + i * 3) % 23, 1 + (step * 13 + i * 11) % 79);
            const int blink = (i + step) % 5 == 0 ? 16 : 0;
            screen.setColor((step + i) % 16 + blink, (step * 3 + i) % 8);
            screen.writeByte(static_cast<std::uint8_t>(1 + (step * 31 + i * 17) % 254));
        }
        live.feed(writer.frame(screen, step % 2 == 0));
        TerminalModel late(25, 80);
        late.feed(live.picture());
        expectSame(live, late, "picture at step " + std::to_string(step));
        // One more frame after the picture, fed to both.
        screen.locate(3, 3);
        screen.setColor(7, 0);
        screen.printTextZone(std::string{static_cast<char>('A' + step), static_cast<char>('a' + step)});
        const std::string next = writer.frame(screen, true);
        live.feed(next);
        late.feed(next);
        expectSame(live, late, "frame after the picture at step " + std::to_string(step));
    }
    EXPECT_EQ(live.cell(3, 3).glyph, "F");
}

// The stream may be cut anywhere (a read ends where it ends), and a page
// that fell behind is sent the picture at that point, then the rest: inside
// a sequence, a UTF-8 character or a string, the picture must leave the
// terminal where the rest completes it.
TEST(TerminalModel, APictureTakenAnywhereInTheStreamLetsTheRestGoOn) {
    std::string stream = "\x1b]0;a title\x07";
    for (int pass = 0; pass < 2; ++pass) {
        stream += "\x1b[0m\x1b[H\x1b[2J";
        for (int row = 1; row <= 4; ++row)
            stream += "\x1b[" + std::to_string(row) + ";1H\x1b[3" + std::to_string((pass + row) % 8) + ";4" +
                      std::to_string(7 - (pass + row) % 8) + "m" + (pass ? "\xe2\x98\xba \xc3\xa4 row " : "row ") +
                      std::to_string(row);
        stream += "\x1b[0m\x1b[25;1H\x1b[2Kpass " + std::to_string(pass) + "\x1b[?25l";
    }
    TerminalModel whole(25, 80);
    whole.feed(stream);
    for (std::size_t cut = 0; cut <= stream.size(); ++cut) {
        TerminalModel before(25, 80);
        before.feed(stream.substr(0, cut));
        TerminalModel late(25, 80);
        late.feed(before.picture());
        late.feed(stream.substr(cut));
        ASSERT_NO_FATAL_FAILURE(expectSame(whole, late, "cut after byte " + std::to_string(cut)));
    }
}

TEST(TerminalModel, ReadsGlyphsAndColoursOfTheStream) {
    TerminalModel model(25, 80);
    model.feed("\x1b[H\x1b[2J\x1b[0;93;42;5m\xe2");
    model.feed("\x98\xbc\x1b[0m x\x1b[3;5H");
    EXPECT_EQ(model.cell(1, 1), (TerminalModel::Cell{"\xe2\x98\xbc", 11, 2, true}));
    EXPECT_EQ(model.cell(1, 3), (TerminalModel::Cell{"x", -1, -1, false}));
    EXPECT_EQ(model.rowText(1).substr(0, 6), "\xe2\x98\xbc x ");
    EXPECT_EQ(model.cursorRow(), 3);
    EXPECT_EQ(model.cursorCol(), 5);
}

// What a game never writes: each is read to its end, however it was cut, and
// the sequence after it is acted on; nothing moves the cursor off the screen.
TEST(TerminalModel, ReadsWhatItDoesNotActOnToItsEndAndStaysOnItsScreen) {
    const std::string many = "\x1b[" + std::string(5000, '7') + ";" + std::string(300, ';') + "1m";
    const std::vector<std::string> unknown = {
        many,
        "\x1b]0;a title\x07",
        "\x1b]2;a title\x1b\\",
        "\x1bP1$r0m\x1b\\",
        "\x1b_private\x1b\\",
        "\x1b[?1049h\x1b[?1h\x1b=",
        "\x1b[>0c\x1b[ q\x1b[!p",
        "\x1b(0\x1b)B\x1b#8\x1b" "7\x1b" "8",
        "\x1b[38;2;1m\x1b[48;5m\x1b[38;5;200m\x1b[38;9;1m",
        "\x1b[3\x18\x1b[\x1a",
        "\x1b[12\x1b[",
        "\xe2\x94",
        "\xff\xfe\xc0\x80\xed\xa0\x80\xf4\x90\x80\x80",
        "\x1b[1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16;17;18;19;20H",
        "\x1b\xc3\xa4",
    };
    const std::vector<std::string> offScreen = {"\x1b[99999;99999H", "\x1b[99999A", "\x1b[99999B", "\x1b[99999C",
                                                "\x1b[99999D", "\x1b[0;0H\b\b", "\x1b[25;80H\t\t\n\n\n", "\x1b[99999X",
                                                "\x1b[99999G\x1b[99999d"};
    for (const std::string& bytes : unknown)
        for (std::size_t cut = 0; cut <= bytes.size(); cut += std::max<std::size_t>(1, bytes.size() / 7)) {
            TerminalModel model(25, 80);
            model.feed(std::string_view(bytes).substr(0, cut));
            model.feed(std::string_view(bytes).substr(cut));
            model.feed("\x1b[0;31m\x1b[3;4HZ");
            EXPECT_EQ(model.cell(3, 4), (TerminalModel::Cell{"Z", 1, -1, false})) << testing::PrintToString(bytes) << " cut at " << cut;
            EXPECT_EQ(model.cursorCol(), 5) << testing::PrintToString(bytes);
        }
    for (const std::string& bytes : offScreen) {
        TerminalModel model(25, 80);
        model.feed("\x1b[13;40H" + bytes);
        EXPECT_GE(model.cursorRow(), 1) << testing::PrintToString(bytes);
        EXPECT_LE(model.cursorRow(), 25) << testing::PrintToString(bytes);
        EXPECT_GE(model.cursorCol(), 1) << testing::PrintToString(bytes);
        EXPECT_LE(model.cursorCol(), 80) << testing::PrintToString(bytes);
        TerminalModel late(25, 80);
        late.feed(model.picture());
        expectSame(model, late, testing::PrintToString(bytes));
    }
}

}  // namespace
