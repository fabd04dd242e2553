// What the terminal tests share: a scratch directory, the recording script a
// program runs in, and the comparison of a pane with a console screen.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>

#include "console/screen.hpp"
#include "tmux_pane.hpp"

namespace terminal_test {

std::string slurp(const std::filesystem::path& file);

// A scratch directory for the files the pane's script leaves.
struct Scratch {
    Scratch();
    ~Scratch();
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    std::filesystem::path dir;
};

// The pane command that runs `program` (a shell command line) with `env`
// added to its environment, COLORTERM removed and games kept in the scratch
// directory's state/, and keeps the terminal
// modes before and after it, its process id, its error output and its exit
// status; then it idles, so the last picture stays to be read. Every file
// appears whole.
std::string recordingScript(const Scratch& s, const std::string& program, const std::string& env = "");
// The program's exit status once it has ended and the modes after it are
// recorded; -1 if that takes longer than the pane helpers wait.
int exitStatus(const Scratch& s);
pid_t programPid(const Scratch& s);
// The CPU time the process has used so far (user and system), in clock ticks.
long cpuTicks(pid_t pid);

// Whether the process sleeps in the console's wait for a key: poll(2) on the
// keyboard and the wake pipe with no timeout.
bool waitsForKey(pid_t pid);

// What the terminal cell (row, col) should show for `screen`: graphics mode
// draws each cell two columns wide over its background in palette colour 3.
PaneCell expectedCell(const con::Screen& screen, int row, int col);

struct Mismatch {
    int row = 0;
    int col = 0;
    std::string what;  // "at r,c: model ..., pane ..."
};

// Whether the pane cell shows what the model's cell shows: a glyph in its
// colours and blink, or a blank (a space or a no-break space) in its
// background, whose foreground and blink do not show (tmux keeps neither for
// an erased cell).
bool looksSame(const PaneCell& got, const PaneCell& want);

// The first cell, in reading order, where the pane does not show the screen.
std::optional<Mismatch> firstMismatch(const PaneGrid& grid, const con::Screen& screen);

}  // namespace terminal_test
