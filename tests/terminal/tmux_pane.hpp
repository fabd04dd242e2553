// One program running in a pane of a private tmux server, read back cell by
// cell as a terminal shows it and driven with send-keys.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace terminal_test {

// A cell as the terminal shows it: the glyph's UTF-8 and SGR colours as PC
// colour numbers, -1 for the terminal's default colour.
struct PaneCell {
    std::string glyph = " ";
    int fg = -1;
    int bg = -1;
    bool blink = false;
    friend bool operator==(const PaneCell&, const PaneCell&) = default;
};

using PaneGrid = std::vector<std::vector<PaneCell>>;  // [row - 1][col - 1]

struct Cursor {
    int row = 0;  // 1-based
    int col = 0;
    bool shown = false;
};

class TmuxPane {
public:
    // Starts `command` through /bin/sh in a detached window of the given size.
    TmuxPane(int cols, int rows, const std::string& command);
    ~TmuxPane();
    TmuxPane(const TmuxPane&) = delete;
    TmuxPane& operator=(const TmuxPane&) = delete;

    PaneGrid capture() const;
    // The pane's text, rows joined by newlines.
    std::string text() const;
    Cursor cursor() const;
    // tmux key names (Up, F1, C-c, ...), each sent as one key.
    void sendKeys(const std::vector<std::string>& keys) const;
    // The same keys in one send-keys, so they arrive as keys typed ahead.
    void sendKeysAtOnce(const std::vector<std::string>& keys) const;
    void sendLiteral(const std::string& text) const;
    // `text` pasted into the pane at once, as fast as tmux writes.
    void paste(const std::string& text) const;
    void resize(int cols, int rows) const;
    // The process id of the pane's tmux server (stopping it stops the
    // terminal reading the program's output).
    int serverPid() const;

    // Polls `done` every 20 ms until it holds or `limit` has passed.
    static bool waitFor(const std::function<bool()>& done,
                        std::chrono::milliseconds limit = std::chrono::milliseconds(15000));

private:
    std::string tmux(const std::string& args) const;
    // The server whose pane views the program's pane.
    std::string view(const std::string& args) const;

    std::string socket_;
    std::string socketPath_;
    std::string viewer_;
    std::string viewPath_;
};

// A word quoted for /bin/sh.
std::string shellQuote(const std::string& word);

}  // namespace terminal_test
