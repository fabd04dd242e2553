// A full terminal emulator (libvterm) behind the model's own reading
// functions, for the tests that hold the compact terminal model to it: fed
// the same bytes, both must show the same cells, cursor and pen, and write
// the same picture.
#pragma once

#include <string>
#include <string_view>

#include "server/wire/terminal_model.hpp"

struct VTerm;
struct VTermScreen;
struct VTermState;

namespace test_support {

class VtermReference {
public:
    VtermReference(int rows, int cols);
    ~VtermReference();
    VtermReference(const VtermReference&) = delete;
    VtermReference& operator=(const VtermReference&) = delete;

    void feed(std::string_view bytes);
    // The bytes that draw the screen, written as the model writes them.
    std::string picture() const;
    server::TerminalModel::Cell cell(int row, int col) const;
    int cursorRow() const;
    int cursorCol() const;
    bool cursorVisible() const { return cursorVisible_; }

private:
    static int onTermProp(int prop, void* value, void* self);

    int rows_;
    int cols_;
    VTerm* vt_;
    VTermScreen* screen_;
    VTermState* state_;
    bool cursorVisible_ = true;
};

}  // namespace test_support
