/*
 * Runs a program in a tmux pane through a generated shell script and compares the pane with the
 * console's model of the screen. The script and its readers meet in the files of a Scratch:
 * recordingScript arranges for them to be written, exitStatus and programPid poll for them. A
 * Scratch serves one run, as files left by an earlier run would answer at once. For the picture,
 * firstMismatch asks expectedCell what each cell should show and looksSame whether it does;
 * waitsForKey and cpuTicks watch the process through /proc.
 */
#include "harness.hpp"

#include <stdlib.h>
#include <sys/syscall.h>

#include <fstream>
#include <sstream>

#include "console/cp437.hpp"

namespace terminal_test {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty string, which lets callers poll for one that is not
// there yet.
std::string slurp(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

Scratch::Scratch() {
    std::string tmpl = (fs::temp_directory_path() / "vimba-terminal-XXXXXX").string();
    dir = mkdtemp(tmpl.data());
}

Scratch::~Scratch() { fs::remove_all(dir); }

std::string recordingScript(const Scratch& s, const std::string& program, const std::string& env) {
    const std::string d = s.dir.string();
    // Written to a side file and renamed, so a reader never sees it half done.
    auto record = [&d](const std::string& command, const std::string& name) {
        return command + " > " + d + "/" + name + ".tmp; mv " + d + "/" + name + ".tmp " + d + "/" + name + "\n";
    };
    // The INT trap keeps the script alive through Ctrl-C so it can still record the status; a trap
    // of ":" instead of an ignored signal leaves the program its default handling. The inner sh
    // writes its own pid and then execs the program, which keeps that pid.
    std::ofstream(s.dir / "run.sh") << "trap : INT\n"
                                    << "exec 2> " << d << "/stderr\n"
                                    << record("stty -g", "before")
                                    << "env -u COLORTERM XDG_STATE_HOME=" << d << "/state " << env
                                    << " sh -c 'echo $$ > " << d
                                    << "/pid; exec \"$0\" \"$@\"' " << program << "\n"
                                    << record("echo $?", "rc") << record("stty -g", "after")
                                    << "exec sleep 600\n";
    return "bash " + shellQuote(d + "/run.sh");
}

int exitStatus(const Scratch& s) {
    // The modes are recorded after the status, so waiting for both files means the script has
    // finished recording.
    if (!TmuxPane::waitFor([&] { return fs::exists(s.dir / "rc") && fs::exists(s.dir / "after"); })) return -1;
    return std::stoi(slurp(s.dir / "rc"));
}

pid_t programPid(const Scratch& s) {
    // The pid file is written in place, not renamed, so it can exist while still empty.
    TmuxPane::waitFor([&] { return fs::exists(s.dir / "pid") && !slurp(s.dir / "pid").empty(); });
    return static_cast<pid_t>(std::stol(slurp(s.dir / "pid")));
}

long cpuTicks(pid_t pid) {
    const std::string line = slurp("/proc/" + std::to_string(pid) + "/stat");
    // The process name stands in parentheses and may itself hold spaces or a parenthesis, so
    // counting starts after the last one, at field 3.
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::string field;
    long ticks = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i)
        if (i == 14 || i == 15) ticks += std::stol(field);  // utime, stime
    return ticks;
}

PaneCell expectedCell(const con::Screen& screen, int row, int col) {
    if (screen.mode() == con::Mode::graphics) {
        // Columns 5 and 6 both map to cell 3; the even column is its right half and is expected
        // blank, since the glyph is drawn in the left one.
        const con::Cell& cell = screen.at(row, (col + 1) / 2);
        const bool rightHalf = col % 2 == 0;
        return {std::string(con::cp437Glyph(rightHalf ? ' ' : cell.byte)), screen.palette() == 1 ? 15 : 6,
                screen.graphicsBackground(), false};
    }
    const con::Cell& cell = screen.at(row, col);
    return {std::string(con::cp437Glyph(cell.byte)), cell.fg, cell.bg, cell.blink};
}

namespace {

std::string cellText(const PaneCell& c) {
    return "'" + c.glyph + "' fg " + std::to_string(c.fg) + " bg " + std::to_string(c.bg) + (c.blink ? " blinking" : "");
}

}  // namespace

bool looksSame(const PaneCell& got, const PaneCell& want) {
    const auto blank = [](const std::string& glyph) { return glyph == " " || glyph == "\u00A0"; };
    if (blank(want.glyph)) return blank(got.glyph) && got.bg == want.bg;
    return got == want;
}

std::optional<Mismatch> firstMismatch(const PaneGrid& grid, const con::Screen& screen) {
    for (int row = 1; row <= con::kRows; ++row)
        for (int col = 1; col <= con::kTextWidth; ++col) {
            const PaneCell want = expectedCell(screen, row, col);
            const std::size_t r = static_cast<std::size_t>(row - 1), c = static_cast<std::size_t>(col - 1);
            // A cell beyond the captured grid is compared as a default PaneCell instead of being
            // read out of bounds.
            const PaneCell got = r < grid.size() && c < grid[r].size() ? grid[r][c] : PaneCell{};
            if (!looksSame(got, want))
                return Mismatch{row, col,
                                "at " + std::to_string(row) + "," + std::to_string(col) + ": model " +
                                    cellText(want) + ", pane " + cellText(got)};
        }
    return std::nullopt;
}

// Whether the process sleeps in the console's wait for a key: poll(2) on the
// keyboard and the wake pipe with no timeout (a tone's wait polls one
// descriptor, the Esc wait has a timeout). Where the kernel does not show
// the system call, a sleeping process is taken as waiting.
bool waitsForKey(pid_t pid) {
    const std::string proc = "/proc/" + std::to_string(pid);
    std::ifstream call(proc + "/syscall");
    std::string number, fds, count, timeout;
    if (call >> number) {
        // For a process on the CPU the file holds the single word "running", so the arguments are
        // missing and it is not waiting.
        if (!(call >> fds >> count >> timeout)) return false;
#ifdef SYS_poll
        // The arguments are in hex: poll's endless timeout is the int -1, while ppoll's is a null
        // pointer.
        if (number == std::to_string(SYS_poll)) return count == "0x2" && timeout == "0xffffffff";
#endif
        return number == std::to_string(SYS_ppoll) && count == "0x2" && timeout == "0x0";
    }
    const std::string stat = slurp(proc + "/stat");
    const std::size_t close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'S';
}

}  // namespace terminal_test
