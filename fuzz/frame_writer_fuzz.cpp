// Fuzzes the frame writer: the input is a program of screen edits and
// frames, each frame replayed into the small terminal model, which must then
// show the screen; a repaint drawn on a fresh terminal must show it too.
#include <cstddef>
#include <cstdint>
#include <string>

#include "console/frame_writer.hpp"
#include "console/screen.hpp"
#include "fuzz_check.hpp"
#include "mini_terminal.hpp"

namespace {

// The input read a byte at a time, zeros once it is spent.
struct Reader {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t pos = 0;
    bool done() const { return pos >= size; }
    int next() { return pos < size ? data[pos++] : 0; }
};

void replay(test_support::MiniTerminal& term, const std::string& bytes, const con::Screen& screen) {
    fuzz::check(term.feed(bytes), term.error().c_str());
    fuzz::check(!term.difference(screen), "the terminal does not show the screen");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Reader in{data, size};
    const auto depth = in.next() % 2 == 0 ? con::ColorDepth::basic : con::ColorDepth::trueColor;
    con::Screen screen;
    con::FrameWriter writer(depth);
    test_support::MiniTerminal term;
    while (!in.done()) {
        switch (in.next() % 7) {
            case 0: screen.locate(in.next() % 27, in.next() % 82); break;
            case 1: screen.setColor(in.next() % 34 - 1, in.next() % 18 - 1); break;
            case 2: {
                std::string text(static_cast<std::size_t>(in.next() % 100), ' ');
                for (char& c : text) c = static_cast<char>(in.next());
                screen.printText(text);
                break;
            }
            case 3: screen.writeByte(static_cast<std::uint8_t>(in.next())); break;
            case 4: screen.clear(); break;
            case 5: replay(term, writer.frame(screen, in.next() % 2 == 1), screen); break;
            case 6: {
                writer.frame(screen, false);
                test_support::MiniTerminal fresh;
                writer.forget();
                replay(fresh, writer.repaint(), screen);
                term = fresh;
                break;
            }
        }
    }
    replay(term, writer.frame(screen, true), screen);
    return 0;
}
