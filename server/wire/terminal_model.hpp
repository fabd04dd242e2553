// What a terminal shows after the bytes a game has written so far: the
// screen a late spectator must see first. Fed the same bytes as every
// viewer, it turns its screen back into bytes that draw it on a cleared
// terminal and leave the pen and the cursor as the stream left them, so that
// the stream can go on from there.
//
// It holds only what a game can draw: a glyph, two colours and blink per
// cell (4 bytes), the pen, the cursor, and the state of a sequence cut off
// at the end of a chunk. It acts on the sequences the console's frame
// writer and the terminal session write (cursor moves, erases, SGR colours
// and blink, the cursor's visibility, CR, LF, BS, TAB) and reads every other
// sequence to its end and ignores it, so that no input can reach outside the
// screen.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace server {

class TerminalModel {
public:
    TerminalModel(int rows, int cols);

    void feed(std::string_view bytes);

    // The bytes that draw the screen as it stands. When the bytes fed so far
    // end inside a sequence or a character, the picture ends with what of it
    // came, so that the rest of the stream completes it as it does here.
    std::string picture() const;

    struct Cell {
        std::string glyph;  // UTF-8, " " for an empty cell
        int fg = -1;        // palette index, -1 for the default colour (or an exact one)
        int bg = -1;
        bool blink = false;
        friend bool operator==(const Cell&, const Cell&) = default;
    };
    // 1-based, as the game counts.
    Cell cell(int row, int col) const;
    int cursorRow() const { return row_ + 1; }
    int cursorCol() const { return col_ + 1; }
    bool cursorVisible() const { return cursorVisible_; }
    // Row `row` as text, for the lobby and tests.
    std::string rowText(int row) const;

private:
    // A colour: 0-15 the palette in the terminal's order, kDefault the
    // terminal's own, from kFirstExact on an entry of exact_.
    static constexpr std::uint8_t kDefault = 16;
    static constexpr std::uint8_t kFirstExact = 17;
    static constexpr std::uint8_t kLastExact = 127;
    struct Look {
        std::uint8_t fg = kDefault;
        std::uint8_t bg : 7 = kDefault;
        std::uint8_t blink : 1 = 0;
    };
    struct Stored {
        char16_t glyph = u' ';
        Look look;
    };
    enum class Parse : std::uint8_t { text, escape, escapeIntermediate, csi, string, stringEscape };
    static constexpr std::size_t kMostParams = 16;

    void noteUnfinished(char byte);
    void control(unsigned char byte);
    void escapeFinal(unsigned char byte);
    void csiByte(unsigned char byte);
    void csiDispatch(unsigned char final);
    void textByte(unsigned char byte);
    void put(char32_t codePoint);
    void lineFeed();
    void erase(int row, int fromCol, int toCol);  // columns [fromCol, toCol)
    void eraseDisplay(int how);
    void eraseLine(int how);
    void setGraphics();
    std::uint8_t exactColour(std::uint32_t rgb);
    int param(std::size_t i, int missing) const;
    int count(std::size_t i) const;
    void moveTo(int row, int col);
    void appendSgr(std::string& out, Look look) const;
    void appendColour(std::string& out, std::uint8_t colour, bool foreground) const;
    Stored& at(int row, int col) { return cells_[static_cast<std::size_t>(row * cols_ + col)]; }
    const Stored& at(int row, int col) const { return cells_[static_cast<std::size_t>(row * cols_ + col)]; }

    int rows_;
    int cols_;
    std::vector<Stored> cells_;
    std::vector<std::uint32_t> exact_;  // 24-bit colours seen, rarely any
    Look pen_;
    int row_ = 0;  // 0-based
    int col_ = 0;
    // After a glyph in the last column: the next glyph starts a new line.
    bool wrapPending_ = false;
    bool cursorVisible_ = true;
    // A sequence or UTF-8 character not yet complete.
    Parse parse_ = Parse::text;
    char32_t utf8_ = 0;
    std::uint8_t utf8Left_ = 0;
    std::uint8_t paramCount_ = 0;
    bool paramsFull_ = false;  // parameters past the 16th are dropped
    unsigned char csiPrefix_ = 0;  // a private marker such as '?', or 0
    bool csiIgnored_ = false;  // malformed, or with intermediates: not acted on
    std::array<int, kMostParams> params_{};
    // The bytes of that sequence or character so far, for the picture.
    std::string unfinished_;
};

}  // namespace server
