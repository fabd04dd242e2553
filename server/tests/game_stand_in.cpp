// A stand-in for the game in the server's tests, started by the server as it
// starts vimba (its arguments are ignored). It draws far more per key than
// the game does, so that a test can fill a slow page's queue in a moment:
// every key but `f` and `q` redraws the screen many times over and ends
// with "frame N" on the last row. `f` tries to start a child process and
// says on the last row whether it could; `s`, `e` and `t` do the same for
// opening a network socket, running another program in its place and
// being traced; `o` and `c` followed by a path and Enter try to open that
// file for writing and to create it, and `w` writes a line to descriptor 4
// (where the server hands a game its recording); `q` ends it. Asked for --help (as
// the server asks the game what it can do), it says nothing.
#include <fcntl.h>
#include <sys/ptrace.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

namespace {

constexpr int kRedraws = 48;

void writeAll(const std::string& bytes) {
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t n = write(1, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) _exit(1);
        done += static_cast<std::size_t>(n);
    }
}

void lastRow(const std::string& text) { writeAll("\x1b[0m\x1b[25;1H\x1b[2K" + text); }

void drawFrame(int frame) {
    std::string out;
    for (int pass = 0; pass < kRedraws; ++pass) {
        out += "\x1b[0m\x1b[H\x1b[2J";
        for (int row = 1; row <= 24; ++row) {
            const int colour = (frame + pass + row) % 8;
            out += "\x1b[" + std::to_string(row) + ";1H\x1b[3" + std::to_string(colour) + ";4" +
                   std::to_string(7 - colour) + "m";
            for (int col = 0; col < 79; ++col) out += static_cast<char>('a' + (frame * 7 + pass + row + col) % 26);
        }
    }
    writeAll(out);
    lastRow("frame " + std::to_string(frame));
}

void tryChild() {
    const pid_t child = fork();
    if (child == 0) _exit(0);
    if (child < 0) return lastRow(std::string("child refused: ") + std::strerror(errno));
    waitpid(child, nullptr, 0);
    lastRow("child started");
}

void tryCall(const char* what, bool refused) {
    lastRow(std::string(what) + (refused ? std::string(" refused: ") + std::strerror(errno) : " done"));
}

// The keys up to Enter.
std::string pathTyped() {
    std::string path;
    for (char key; read(0, &key, 1) == 1 && key != '\r';) path += key;
    return path;
}

void tryOpen(const char* what, int flags) {
    const int fd = open(pathTyped().c_str(), flags | O_CLOEXEC, 0600);
    tryCall(what, fd < 0);
    if (fd >= 0) close(fd);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string_view(argv[1]) == "--help") return 0;
    termios raw{};
    if (tcgetattr(0, &raw) == 0) {
        cfmakeraw(&raw);
        tcsetattr(0, TCSANOW, &raw);
    }
    int frame = 0;
    drawFrame(frame);
    for (char key; read(0, &key, 1) == 1;) {
        if (key == 'q') return 0;
        if (key == 'f') {
            tryChild();
        } else if (key == 's') {
            const int s = socket(AF_INET, SOCK_STREAM, 0);
            tryCall("socket", s < 0);
            if (s >= 0) close(s);
        } else if (key == 'e') {
            char* const argv[] = {const_cast<char*>("/bin/true"), nullptr};
            execve(argv[0], argv, nullptr);
            tryCall("exec", true);
        } else if (key == 'o') {
            tryOpen("open", O_WRONLY | O_APPEND);
        } else if (key == 'c') {
            tryOpen("create", O_WRONLY | O_CREAT | O_EXCL);
        } else if (key == 'w') {
            tryCall("write", write(4, "stand-in\n", 9) != 9);
        } else if (key == 't') {
            tryCall("trace", ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0);
        } else {
            drawFrame(++frame);
        }
    }
    return 0;
}
