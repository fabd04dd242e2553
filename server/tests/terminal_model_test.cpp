// The spectators' picture: a model fed a game's bytes, turned into a picture,
// gives a second terminal exactly the same cells, cursor and pen, so that
// the stream can go on from it.
#include <gtest/gtest.h>

#include <string>

#include "console/frame_writer.hpp"
#include "console/screen.hpp"
#include "server/wire/terminal_model.hpp"

namespace {

using server::TerminalModel;

void expectSame(const TerminalModel& a, const TerminalModel& b, const std::string& when) {
    for (int row = 1; row <= 25; ++row)
        for (int col = 1; col <= 80; ++col)
            ASSERT_EQ(a.cell(row, col), b.cell(row, col)) << when << " at " << row << "," << col;
    EXPECT_EQ(a.cursorRow(), b.cursorRow()) << when;
    EXPECT_EQ(a.cursorCol(), b.cursorCol()) << when;
    EXPECT_EQ(a.cursorVisible(), b.cursorVisible()) << when;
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

TEST(TerminalModel, ReadsGlyphsAndColoursOfTheStream) {
    TerminalModel model(25, 80);
    model.feed("\x1b[H\x1b[2J\x1b[0;93;42;5m\xe2\x98\xbc\x1b[0m x\x1b[3;5H");
    EXPECT_EQ(model.cell(1, 1), (TerminalModel::Cell{"\xe2\x98\xbc", 11, 2, true}));
    EXPECT_EQ(model.cell(1, 3), (TerminalModel::Cell{"x", -1, -1, false}));
    EXPECT_EQ(model.rowText(1).substr(0, 6), "\xe2\x98\xbc x ");
    EXPECT_EQ(model.cursorRow(), 3);
    EXPECT_EQ(model.cursorCol(), 5);
}

}  // namespace
