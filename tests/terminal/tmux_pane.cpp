// The pane helper. Each pane gets its own tmux server (-L) started without a
// configuration file, so tests never touch a user's sessions; the server is
// killed when the pane goes. The picture is read through a second server
// whose pane shows the first one through an attached client on a terminal
// without background-colour erase: capture-pane leaves out the cells a
// program erased, but that client draws every cell as it shows, spaces
// included, so the second pane holds each cell with its colours.
#include "tmux_pane.hpp"

#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <thread>

namespace terminal_test {

namespace {

std::string run(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) throw std::runtime_error("cannot run: " + command);
    std::array<char, 4096> buf;
    std::size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), pipe)) > 0) out.append(buf.data(), n);
    pclose(pipe);
    return out;
}

// The PC colour of an SGR colour index in ANSI order.
int pcColor(int ansi) {
    static constexpr int kPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    return kPc[ansi % 8] + (ansi >= 8 ? 8 : 0);
}

int pcColorOfRgb(int r, int g, int b) {
    static constexpr std::array<unsigned, 16> kRgb = {
        0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
        0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
    const auto rgb = static_cast<unsigned>(r << 16 | g << 8 | b);
    for (int c = 0; c < 16; ++c)
        if (kRgb[static_cast<std::size_t>(c)] == rgb) return c;
    return 100;  // not a PC colour: never equal to an expected one
}

void applySgr(const std::string& params, PaneCell& pen) {
    std::vector<int> n;
    std::size_t pos = 0;
    while (pos <= params.size()) {
        const std::size_t semi = std::min(params.find(';', pos), params.size());
        n.push_back(semi == pos ? 0 : std::stoi(params.substr(pos, semi - pos)));
        pos = semi + 1;
    }
    for (std::size_t i = 0; i < n.size(); ++i) {
        const int p = n[i];
        if (p == 0) {
            pen.fg = pen.bg = -1;
            pen.blink = false;
        } else if (p == 5 || p == 25) {
            pen.blink = p == 5;
        } else if (p >= 30 && p <= 37) {
            pen.fg = pcColor(p - 30);
        } else if (p >= 90 && p <= 97) {
            pen.fg = pcColor(p - 90 + 8);
        } else if (p == 39) {
            pen.fg = -1;
        } else if (p >= 40 && p <= 47) {
            pen.bg = pcColor(p - 40);
        } else if (p >= 100 && p <= 107) {
            pen.bg = pcColor(p - 100 + 8);
        } else if (p == 49) {
            pen.bg = -1;
        } else if ((p == 38 || p == 48) && i + 1 < n.size()) {
            int color = 100;
            if (n[i + 1] == 5 && i + 2 < n.size()) {
                color = n[i + 2] < 16 ? pcColor(n[i + 2]) : 100;
                i += 2;
            } else if (n[i + 1] == 2 && i + 4 < n.size()) {
                color = pcColorOfRgb(n[i + 2], n[i + 3], n[i + 4]);
                i += 4;
            }
            (p == 38 ? pen.fg : pen.bg) = color;
        }
    }
}

}  // namespace

std::string shellQuote(const std::string& word) {
    std::string out = "'";
    for (char c : word) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

TmuxPane::TmuxPane(int cols, int rows, const std::string& command) {
    static std::atomic<int> counter{0};
    socket_ = "vimba-test-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
    viewer_ = socket_ + "-view";
    const std::string size = " -x " + std::to_string(cols) + " -y " + std::to_string(rows) + " ";
    tmux("-f /dev/null new-session -d -s t" + size + shellQuote(command));
    tmux("set-option -g status off");
    tmux("set-option -as terminal-features ',tmux-256color:RGB'");
    socketPath_ = tmux("display-message -p '#{socket_path}'");
    while (!socketPath_.empty() && socketPath_.back() == '\n') socketPath_.pop_back();
    // The viewing pane takes its full size before the client attaches, so
    // the program sees no resize.
    view("-f /dev/null new-session -d -s v" + size + "'sleep 600'");
    view("set-option -g status off");
    view("respawn-pane -k -t v " + shellQuote("TERM=tmux-256color exec tmux -L " + socket_ + " attach -t t"));
    viewPath_ = view("display-message -p '#{socket_path}'");
    while (!viewPath_.empty() && viewPath_.back() == '\n') viewPath_.pop_back();
}

// A killed server leaves its socket file behind.
TmuxPane::~TmuxPane() {
    view("kill-server");
    tmux("kill-server");
    if (!viewPath_.empty()) std::filesystem::remove(viewPath_);
    if (!socketPath_.empty()) std::filesystem::remove(socketPath_);
}

std::string TmuxPane::tmux(const std::string& args) const {
    return run("tmux -L " + socket_ + " " + args + " 2>/dev/null");
}

std::string TmuxPane::view(const std::string& args) const {
    return run("tmux -L " + viewer_ + " " + args + " 2>/dev/null");
}

PaneGrid TmuxPane::capture() const {
    const std::string out = view("capture-pane -t v -e -p -N");
    PaneGrid grid;
    std::vector<PaneCell> row;
    PaneCell pen;
    std::size_t i = 0;
    while (i < out.size()) {
        const auto b = static_cast<unsigned char>(out[i]);
        if (b == '\n') {
            grid.push_back(row);
            row.clear();
            ++i;
        } else if (b == 0x1b && i + 1 < out.size() && out[i + 1] == '[') {
            std::size_t end = i + 2;
            while (end < out.size() && !(out[end] >= 0x40 && out[end] <= 0x7e)) ++end;
            if (end < out.size() && out[end] == 'm') applySgr(out.substr(i + 2, end - i - 2), pen);
            i = end + 1;
        } else {
            const std::size_t len = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
            PaneCell cell = pen;
            cell.glyph = out.substr(i, len);
            row.push_back(cell);
            i += len;
        }
    }
    if (!row.empty()) grid.push_back(row);
    return grid;
}

std::string TmuxPane::text() const { return tmux("capture-pane -t t -p"); }

Cursor TmuxPane::cursor() const {
    const std::string out = tmux("display-message -t t -p '#{cursor_x} #{cursor_y} #{cursor_flag}'");
    Cursor c;
    int x = -1, y = -1, flag = 0;
    if (std::sscanf(out.c_str(), "%d %d %d", &x, &y, &flag) == 3) c = Cursor{y + 1, x + 1, flag == 1};
    return c;
}

void TmuxPane::sendKeys(const std::vector<std::string>& keys) const {
    for (const std::string& key : keys) tmux("send-keys -t t " + shellQuote(key));
}

void TmuxPane::sendKeysAtOnce(const std::vector<std::string>& keys) const {
    std::string args = "send-keys -t t";
    for (const std::string& key : keys) args += " " + shellQuote(key);
    tmux(args);
}

void TmuxPane::sendLiteral(const std::string& text) const { tmux("send-keys -t t -l " + shellQuote(text)); }

void TmuxPane::paste(const std::string& text) const {
    const std::filesystem::path file = std::filesystem::temp_directory_path() / (socket_ + ".paste");
    std::FILE* f = std::fopen(file.c_str(), "wb");
    if (!f) throw std::runtime_error("cannot write " + file.string());
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    tmux("load-buffer -b paste " + shellQuote(file.string()));
    tmux("paste-buffer -d -b paste -t t");
    std::filesystem::remove(file);
}

int TmuxPane::serverPid() const { return std::stoi(tmux("display-message -p '#{pid}'")); }

// The program's window follows the size of the client that views it.
void TmuxPane::resize(int cols, int rows) const {
    view("resize-window -t v -x " + std::to_string(cols) + " -y " + std::to_string(rows));
}

bool TmuxPane::waitFor(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (done()) return true;
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

}  // namespace terminal_test
