// Text quoted in messages: controls of both sets and broken UTF-8 are shown
// as \xHH, everything printable, in any language, is kept.
#include <gtest/gtest.h>

#include <string>

#include "console/printable.hpp"

namespace {

TEST(Printable, ControlsAndBrokenUtf8AreEscapedAndLettersKept) {
    const struct {
        std::string text;
        std::string shown;
    } cases[] = {
        {"game.rec", "game.rec"},
        {"k\xc3\xa4vely \xe2\x98\xbb \xf0\x9f\x8e\xb2", "k\xc3\xa4vely \xe2\x98\xbb \xf0\x9f\x8e\xb2"},
        {"/x/\x1b]0;PWNED\x07", "/x/\\x1B]0;PWNED\\x07"},
        {std::string("a\0b", 3), "a\\x00b"},
        {"tab\there\nline\r\x7f", "tab\\x09here\\x0Aline\\x0D\\x7F"},
        // C1 controls: 0x9B alone (an 8-bit CSI), and U+009B written in UTF-8.
        {"\x9b" "31m", "\\x9B31m"},
        {"\xc2\x9b" "31m \xc2\x80 \xc2\x9f \xc2\xa0", "\\xC2\\x9B31m \\xC2\\x80 \\xC2\\x9F \xc2\xa0"},
        // Latin-1 bytes, an overlong slash, a surrogate, a cut-off sequence.
        {"\xe4\xf6", "\\xE4\\xF6"},
        {"\xc0\xaf", "\\xC0\\xAF"},
        {"\xed\xa0\x80", "\\xED\\xA0\\x80"},
        {"end\xe2\x98", "end\\xE2\\x98"},
    };
    for (const auto& c : cases) EXPECT_EQ(con::printable(c.text), c.shown) << c.shown;
}

TEST(Printable, NoByteOfTheResultIsAControl) {
    std::string every;
    for (int b = 0; b < 256; ++b) every += static_cast<char>(b);
    const std::string shown = con::printable(every + every);
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const auto b = static_cast<unsigned char>(shown[i]);
        EXPECT_FALSE(b < 0x20 || b == 0x7f || b >= 0x80) << "byte " << int(b) << " at " << i;
    }
}

}  // namespace
