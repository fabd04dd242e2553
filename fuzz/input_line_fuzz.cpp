// Fuzzes inputLine's typing and item rules: every input byte is a key
// (byte 0 with the next byte is an extended key), and lines are read until
// the keys run out. An item is at most 255 bytes of printable text, and the
// screen's cursor stays on it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "console/console.hpp"
#include "console/testing.hpp"
#include "fuzz_check.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    con::ScriptedTerminal term;
    con::Console console(term);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0 && i + 1 < size) {
            term.script(std::string{'\0', static_cast<char>(data[++i])});
        } else {
            term.script(std::string(1, static_cast<char>(data[i])));
        }
    }
    if (size > 0) console.locate(1 + data[0] % 25, 1 + data[size - 1] % 80);
    try {
        for (;;) {
            const std::string item = console.inputLine("? ");
            fuzz::check(item.size() <= 255, "an item longer than a line");
            for (char c : item) fuzz::check(static_cast<unsigned char>(c) >= 32, "a control byte in an item");
            const con::Screen& s = console.screen();
            fuzz::check(s.cursorRow() >= 1 && s.cursorRow() <= con::kRows, "cursor row off the screen");
            fuzz::check(s.cursorCol() >= 1 && s.cursorCol() <= s.width() + 1, "cursor column off the screen");
        }
    } catch (const con::ScriptExhausted&) {
    }
    return 0;
}
