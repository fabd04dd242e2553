// The terminal client's translations: a picture drawn by the frame writer,
// read back through the terminal model, is the same screen cell for cell
// (glyphs of the whole code page, the 16 colours, blink); and every key of
// the local keyboard, sent as bytes and decoded again as the game decodes
// them, is the same key.
#include <gtest/gtest.h>

#include "console/frame_writer.hpp"
#include "console/key_decoder.hpp"
#include "console/keys.hpp"
#include "server/client/remote_screen.hpp"

namespace {

TEST(RemoteScreen, APictureComesBackCellForCell) {
    con::Screen drawn;
    for (int i = 0; i < 24 * 80; ++i) {
        const int row = i / 80 + 1, col = i % 80 + 1;
        drawn.locate(row, col);
        drawn.setColor(i % 16 + (i % 7 == 0 ? 16 : 0), i / 16 % 8);
        drawn.writeByte(static_cast<std::uint8_t>(i % 256));
    }
    drawn.locate(5, 7);
    con::FrameWriter writer;
    server::TerminalModel model(25, 80);
    model.feed(writer.frame(drawn, true));
    con::Screen copied;
    client::copyPicture(model, copied);
    for (int row = 1; row <= 24; ++row)
        for (int col = 1; col <= 80; ++col) {
            const con::Cell& a = drawn.at(row, col);
            const con::Cell& b = copied.at(row, col);
            // Blanks show as blanks whatever their byte.
            const bool blank = a.byte == 0 || a.byte == ' ' || a.byte == 255;
            if (!blank) {
                EXPECT_EQ(a.byte, b.byte) << row << "," << col;
                EXPECT_EQ(a.fg, b.fg) << row << "," << col;
            }
            EXPECT_EQ(a.bg, b.bg) << row << "," << col;
            EXPECT_EQ(a.blink, b.blink) << row << "," << col;
        }
    EXPECT_EQ(copied.cursorRow(), 5);
    EXPECT_EQ(copied.cursorCol(), 7);
}

TEST(RemoteScreen, KeysGoOutAsATerminalSendsThem) {
    using namespace con::keys;
    std::vector<std::string> keys = {esc, enter, backspace, up, down, left, right, home, end, pageUp, pageDown,
                                     insert, del, "a", "6", ",", "+", " ", "\x84", "\x94"};
    for (int f = 1; f <= 10; ++f) keys.push_back(function(f));
    for (const std::string& key : keys) {
        const std::string bytes = client::keyBytes(key);
        ASSERT_FALSE(bytes.empty());
        con::KeyDecoder decoder;
        std::vector<std::string> decoded = decoder.feed(bytes, 0);
        for (const std::string& k : decoder.resolve(1)) decoded.push_back(k);
        ASSERT_EQ(decoded.size(), 1u) << bytes;
        EXPECT_EQ(decoded[0], key == backspace ? backspace : key) << bytes;
    }
    EXPECT_TRUE(client::keyBytes(extended('\x77')).empty());
}

}  // namespace
