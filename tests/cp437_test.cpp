/*
 * Checks the code page table in both directions: fixed samples pin byte to glyph, then each glyph
 * is decoded from UTF-8 and looked up again to recover its byte, and characters outside the page
 * must give no value.
 */
#include "console/cp437.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// Expects one whole, non-empty sequence of at most three bytes; the lead byte alone picks the
// length.
char32_t decodeUtf8(std::string_view s) {
    const auto b0 = static_cast<unsigned char>(s[0]);
    if (b0 < 0x80) return b0;
    if (b0 < 0xE0) return (b0 & 0x1F) << 6 | (static_cast<unsigned char>(s[1]) & 0x3F);
    // For U+263A, the bytes E2 98 BA give 0x2000 | 0x600 | 0x3A.
    return (b0 & 0x0F) << 12 | (static_cast<unsigned char>(s[1]) & 0x3F) << 6 | (static_cast<unsigned char>(s[2]) & 0x3F);
}

TEST(Cp437, TheGlyphsTheProgramsPrint) {
    const std::pair<int, const char*> table[] = {
        {0, " "},          {32, " "},         {'A', "A"},        {1, "\u263A"},     {2, "\u263B"},
        {15, "\u263C"},    {176, "\u2591"},   {177, "\u2592"},   {178, "\u2593"},   {219, "\u2588"},
        {228, "\u03A3"},   {0x84, "\u00E4"},  {127, "\u2302"},   {255, "\u00A0"},
    };
    for (const auto& [byte, glyph] : table) EXPECT_EQ(con::cp437Glyph(static_cast<std::uint8_t>(byte)), glyph) << byte;
}

// Every byte but 0 has a glyph of its own, and typing that glyph gives the
// byte back.
TEST(Cp437, EveryGlyphIsDistinctAndMapsBackToItsByte) {
    std::set<std::string> seen;
    // Starts at 1 because byte 0 shows the same space as byte 32 and would count as a repeat.
    for (int byte = 1; byte < 256; ++byte) {
        const std::string_view glyph = con::cp437Glyph(static_cast<std::uint8_t>(byte));
        ASSERT_FALSE(glyph.empty());
        EXPECT_TRUE(seen.insert(std::string(glyph)).second) << "glyph of " << byte << " repeats";
        EXPECT_EQ(con::cp437FromCodePoint(decodeUtf8(glyph)), byte) << byte;
    }
}

TEST(Cp437, CodePointsOutsideTheCodePageHaveNoByte) {
    for (const char32_t cp : {U'\u20AC', U'\u00E3', U'\u4E00', U'\U0001F600'})
        EXPECT_EQ(con::cp437FromCodePoint(cp), std::nullopt) << static_cast<unsigned>(cp);
}

}  // namespace
