// The window size rule and the too-small notice.
#include "window_size.hpp"

#include <cstddef>
#include <span>
#include <vector>

namespace con {

namespace {

// The cell row 25 holds on a fresh screen, in text mode or just after the
// switch to graphics.
Cell blankAtStart(Mode mode) {
    static const Cell text = Screen().at(kRows, 1);
    static const Cell graphics = [] {
        Screen fresh;
        fresh.setGraphicsMode();
        return fresh.at(kRows, 1);
    }();
    return mode == Mode::graphics ? graphics : text;
}

// Words of `line` gathered into lines of at most `width` bytes; a word longer
// than that is cut.
std::vector<std::string> wrapped(const std::string& line, std::size_t width) {
    std::vector<std::string> out;
    std::string current;
    std::size_t pos = 0;
    while (pos < line.size()) {
        const std::size_t space = line.find(' ', pos);
        std::string word = line.substr(pos, space == std::string::npos ? std::string::npos : space - pos);
        pos = space == std::string::npos ? line.size() : space + 1;
        if (word.size() > width) word.resize(width);
        if (!current.empty() && current.size() + 1 + word.size() > width) {
            out.push_back(current);
            current.clear();
        }
        current += (current.empty() ? "" : " ") + word;
    }
    if (!current.empty()) out.push_back(current);
    return out;
}

}  // namespace

int rowsNeeded(const Screen& screen) {
    const Cell blank = blankAtStart(screen.mode());
    const std::span<const Cell, kTextWidth> last = screen.rowCells(kRows);
    for (std::size_t col = 0; col < static_cast<std::size_t>(screen.width()); ++col)
        if (!(last[col] == blank)) return kRows;
    return kViewportRows;
}

bool windowFits(WindowSize size, int rowsNeeded) {
    return size.rows == 0 || (size.rows >= rowsNeeded && size.cols >= kTextWidth);
}

std::string sizeNotice(std::string_view program, int rowsNeeded, WindowSize now) {
    const std::string name(program);
    const std::string needed = std::to_string(kTextWidth) + " x " + std::to_string(rowsNeeded);
    const std::string current = std::to_string(now.cols) + " x " + std::to_string(now.rows);
    const std::string lines[] = {
        name + " tarvitsee " + needed + " merkin ikkunan (nyt " + current + "). Lopetus: Ctrl-C.",
        name + " needs a window of " + needed + " characters (now " + current + "). To quit: Ctrl-C.",
    };
    // The last column is left free, so that no terminal wraps or scrolls.
    const std::size_t width = now.cols > 1 ? static_cast<std::size_t>(now.cols - 1) : 1;
    std::string out;
    for (const std::string& line : lines)
        for (const std::string& part : wrapped(line, width)) out += (out.empty() ? "" : "\r\n") + part;
    return out;
}

}  // namespace con
