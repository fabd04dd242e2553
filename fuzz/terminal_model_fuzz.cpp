// Fuzzes the server's terminal model with any bytes, cut in two at a place
// the input chooses: it must stay on its screen, and its picture drawn on a
// fresh model must show the same cells and cursor, and leave the same pen
// for what the stream writes next.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.hpp"
#include "server/wire/terminal_model.hpp"

namespace {

void checkSame(const server::TerminalModel& a, const server::TerminalModel& b) {
    for (int row = 1; row <= 25; ++row)
        for (int col = 1; col <= 80; ++col) fuzz::check(a.cell(row, col) == b.cell(row, col), "a cell differs");
    fuzz::check(a.cursorRow() == b.cursorRow() && a.cursorCol() == b.cursorCol(), "the cursor differs");
    fuzz::check(a.cursorVisible() == b.cursorVisible(), "the cursor's visibility differs");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::size_t cut = bytes.empty() ? 0 : data[0] % (bytes.size() + 1);
    server::TerminalModel model(25, 80);
    model.feed(bytes.substr(0, cut));
    model.feed(bytes.substr(cut));
    fuzz::check(model.cursorRow() >= 1 && model.cursorRow() <= 25, "the cursor's row is off the screen");
    fuzz::check(model.cursorCol() >= 1 && model.cursorCol() <= 80, "the cursor's column is off the screen");
    // The stream may have stopped inside a sequence; the picture is drawn
    // once it has ended.
    model.feed("\x18");
    server::TerminalModel late(25, 80);
    late.feed(model.picture());
    checkSame(model, late);
    const std::string next = "\x1b[7;9Hab\x1b[Kc";
    model.feed(next);
    late.feed(next);
    checkSame(model, late);
    return 0;
}
