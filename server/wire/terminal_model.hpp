// What a terminal shows after the bytes a game has written so far: the
// screen a late spectator must see first. Fed the same bytes as every
// viewer, it turns its screen back into bytes that draw it on a cleared
// terminal and leave the pen and the cursor as the stream left them, so that
// the stream can go on from there.
#pragma once

#include <memory>
#include <string>
#include <string_view>

struct VTerm;
struct VTermScreen;
struct VTermState;

namespace server {

class TerminalModel {
public:
    TerminalModel(int rows, int cols);
    ~TerminalModel();
    TerminalModel(const TerminalModel&) = delete;
    TerminalModel& operator=(const TerminalModel&) = delete;

    void feed(std::string_view bytes);

    // The bytes that draw the screen as it stands.
    std::string picture() const;

    struct Cell {
        std::string glyph;  // UTF-8, " " for an empty cell
        int fg = -1;        // palette index, -1 for the default colour
        int bg = -1;
        bool blink = false;
        friend bool operator==(const Cell&, const Cell&) = default;
    };
    // 1-based, as the game counts.
    Cell cell(int row, int col) const;
    int cursorRow() const;
    int cursorCol() const;
    bool cursorVisible() const { return cursorVisible_; }
    // Row `row` as text, for the lobby and tests.
    std::string rowText(int row) const;

private:
    static int onTermProp(int prop, void* value, void* self);

    int rows_;
    int cols_;
    VTerm* vt_;
    VTermScreen* screen_;
    VTermState* state_;
    bool cursorVisible_ = true;
};

}  // namespace server
