// fork/exec of the shell with a pipe for its output. The reads wait in
// poll(2) together with the wake fd, so a terminating signal that reaches only
// this process (not the command) still gets the command ended.
#include "system/shell_command.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace con {

std::string captureShellOutput(std::string_view line, int wakeFd, const std::function<bool()>& stop) {
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return {};
    const std::string command(line);
    const pid_t child = fork();
    if (child < 0) {
        close(out[0]);
        close(out[1]);
        return {};
    }
    if (child == 0) {
        dup2(out[1], STDOUT_FILENO);
        dup2(out[1], STDERR_FILENO);
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    std::string output;
    bool stopped = false;
    for (;;) {
        pollfd fds[2] = {{out[0], POLLIN, 0}, {wakeFd, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if ((fds[1].revents & POLLIN) && !stopped && stop()) {
            kill(child, SIGTERM);
            stopped = true;
        }
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            char buf[4096];
            const ssize_t n = read(out[0], buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            output.append(buf, static_cast<std::size_t>(n));
        }
    }
    close(out[0]);
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
    return output;
}

}  // namespace con
