// The SVG picture of a screen. Each row is drawn as runs of one background
// colour (one rectangle each) and groups of one foreground colour and blink,
// in which every glyph is placed at its own cell, so the glyphs stay on the
// grid whatever the font.
#include "tools/svg_screen.hpp"

#include <cstdio>

#include "console/cp437.hpp"
#include "console/palette.hpp"

namespace tools {

namespace {

std::string rgb(int color) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%06X", static_cast<unsigned>(con::kPcRgb[static_cast<std::size_t>(color & 15)]));
    return buf;
}

std::string escaped(std::string_view glyph) {
    if (glyph == "&") return "&amp;";
    if (glyph == "<") return "&lt;";
    if (glyph == ">") return "&gt;";
    return std::string(glyph);
}

bool isBlank(std::uint8_t byte) { return byte == ' ' || byte == 0; }

void backgroundRuns(std::string& out, const con::Screen& screen, int row) {
    const int y = (row - 1) * kCellHeight;
    int col = 1;
    while (col <= con::kTextWidth) {
        const int bg = screen.at(row, col).bg;
        int end = col;
        while (end < con::kTextWidth && screen.at(row, end + 1).bg == bg) ++end;
        if (bg != 0) {
            out += "<rect x=\"" + std::to_string((col - 1) * kCellWidth) + "\" y=\"" + std::to_string(y) +
                   "\" width=\"" + std::to_string((end - col + 1) * kCellWidth) + "\" height=\"" +
                   std::to_string(kCellHeight) + "\" fill=\"" + rgb(bg) + "\"/>\n";
        }
        col = end + 1;
    }
}

constexpr std::uint8_t kFullBlock = 219;

// One cell's glyph: the full block as a filled cell (a font's block rarely
// fills the whole cell), any other glyph as text.
void glyph(std::string& out, int row, int col, std::uint8_t byte) {
    const std::string x = std::to_string((col - 1) * kCellWidth);
    if (byte == kFullBlock) {
        out += "<rect x=\"" + x + "\" y=\"" + std::to_string((row - 1) * kCellHeight) + "\" width=\"" +
               std::to_string(kCellWidth) + "\" height=\"" + std::to_string(kCellHeight) + "\"/>";
    } else {
        // Text sits on a baseline a little above the cell's bottom edge.
        out += "<text x=\"" + x + "\" y=\"" + std::to_string(row * kCellHeight - 5) + "\">" +
               escaped(con::cp437Glyph(byte)) + "</text>";
    }
}

// The glyphs of a row in groups of one foreground colour and blink.
void glyphRuns(std::string& out, const con::Screen& screen, int row) {
    int col = 1;
    while (col <= con::kTextWidth) {
        const con::Cell& first = screen.at(row, col);
        if (isBlank(first.byte)) {
            ++col;
            continue;
        }
        out += "<g fill=\"" + rgb(first.fg) + "\"" + (first.blink ? " class=\"blink\"" : "") + ">";
        for (; col <= con::kTextWidth; ++col) {
            const con::Cell& c = screen.at(row, col);
            if (isBlank(c.byte)) continue;
            if (c.fg != first.fg || c.blink != first.blink) break;
            glyph(out, row, col, c.byte);
        }
        out += "</g>\n";
    }
}

}  // namespace

std::string svgOfScreen(const con::Screen& screen) {
    const int width = con::kTextWidth * kCellWidth;
    const int height = con::kRows * kCellHeight;
    std::string out = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(width) +
                      "\" height=\"" + std::to_string(height) + "\" viewBox=\"0 0 " + std::to_string(width) + " " +
                      std::to_string(height) + "\">\n";
    out +=
        "<style>text{font-family:'DejaVu Sans Mono',Consolas,monospace;font-size:16px;white-space:pre}"
        ".blink{animation:blink 1s steps(1) infinite}@keyframes blink{50%{opacity:0}}</style>\n";
    out += "<rect width=\"100%\" height=\"100%\" fill=\"" + rgb(0) + "\"/>\n";
    for (int row = 1; row <= con::kRows; ++row) backgroundRuns(out, screen, row);
    for (int row = 1; row <= con::kRows; ++row) glyphRuns(out, screen, row);
    out += "</svg>\n";
    return out;
}

}  // namespace tools
