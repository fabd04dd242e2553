// The SVG picture of a screen: cells at their places in the PC colours,
// glyphs of the code page, blinking cells marked, text escaped for XML.
#include "tools/svg_screen.hpp"

#include <gtest/gtest.h>

#include <string>

#include "console/screen.hpp"

namespace {

void put(con::Screen& s, int row, int col, int fg, int bg, const std::string& text) {
    s.locate(row, col);
    s.setColor(fg, bg);
    for (char c : text) s.writeByte(static_cast<std::uint8_t>(c));
}

std::size_t count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

TEST(SvgScreen, CellsInTheirPlacesColoursAndGlyphs) {
    con::Screen s;
    put(s, 3, 5, 14, 1, "A&<");        // yellow on blue, columns 5 to 7
    put(s, 25, 80, 20, 0, "\x02");     // a blinking red smiling face in the last cell
    put(s, 10, 1, 2, 0, "\xdb\xdb");   // two green full blocks
    const std::string svg = tools::svgOfScreen(s);
    const struct {
        const char* what;
        std::string part;
    } parts[] = {
        {"the whole screen", "width=\"800\" height=\"500\""},
        {"the blue run behind columns 5 to 7 of row 3",
         "<rect x=\"40\" y=\"40\" width=\"30\" height=\"20\" fill=\"#0000AA\"/>"},
        {"yellow glyphs, escaped",
         "<g fill=\"#FFFF55\"><text x=\"40\" y=\"55\">A</text><text x=\"50\" y=\"55\">&amp;</text>"
         "<text x=\"60\" y=\"55\">&lt;</text></g>"},
        {"the blinking face on row 25, column 80",
         "<g fill=\"#AA0000\" class=\"blink\"><text x=\"790\" y=\"495\">\u263B</text></g>"},
        {"full blocks fill their cells",
         "<g fill=\"#00AA00\"><rect x=\"0\" y=\"180\" width=\"10\" height=\"20\"/>"
         "<rect x=\"10\" y=\"180\" width=\"10\" height=\"20\"/></g>"},
    };
    for (const auto& p : parts) EXPECT_NE(svg.find(p.part), std::string::npos) << p.what << "\n" << svg;
    EXPECT_EQ(count(svg, "<text"), 4u) << "blank cells draw nothing";
    EXPECT_EQ(count(svg, "<g "), count(svg, "</g>"));
}

}  // namespace
