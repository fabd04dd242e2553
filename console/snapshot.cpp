// The text form of a screen: two lines per row, glyphs then colours.
#include "snapshot.hpp"

#include "cp437.hpp"

namespace con {

namespace {

char hexDigit(int v) { return "0123456789ABCDEF"[v & 15]; }

}  // namespace

std::string rowText(const Screen& screen, int row) {
    std::string text;
    for (int col = 1; col <= screen.width(); ++col) text += static_cast<char>(screen.at(row, col).byte);
    return text;
}

// Each row gives two lines: "NN|glyphs|" and "  |foreground hex|background
// digits|blink marks|", with '*' for a blinking cell and '.' for a steady one.
std::string snapshot(const Screen& screen) {
    std::string out;
    for (int row = 1; row <= kRows; ++row) {
        out += static_cast<char>('0' + row / 10);
        out += static_cast<char>('0' + row % 10);
        out += '|';
        for (int col = 1; col <= screen.width(); ++col) out += cp437Glyph(screen.at(row, col).byte);
        out += "|\n  |";
        for (int col = 1; col <= screen.width(); ++col) out += hexDigit(screen.at(row, col).fg);
        out += '|';
        for (int col = 1; col <= screen.width(); ++col) out += hexDigit(screen.at(row, col).bg);
        out += '|';
        for (int col = 1; col <= screen.width(); ++col) out += screen.at(row, col).blink ? '*' : '.';
        out += "|\n";
    }
    return out;
}

}  // namespace con
