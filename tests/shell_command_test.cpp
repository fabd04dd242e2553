/*
 * Runs real shell commands through con::captureShellOutput and checks the returned text, with a
 * pipe's read end as the wake-up descriptor and a callback that answers whether to stop.
 */
#include "system/shell_command.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>

namespace {

struct Pipe {
    Pipe() { EXPECT_EQ(pipe(fds), 0); }
    ~Pipe() {
        close(fds[0]);
        close(fds[1]);
    }
    int fds[2];
};

TEST(ShellCommand, CapturesStdoutAndStderrInOrder) {
    Pipe wake;
    const std::string out =
        con::captureShellOutput("echo one; echo two >&2; printf 'x\\ny'", wake.fds[0], [] { return false; });
    EXPECT_EQ(out, "one\ntwo\nx\ny");
}

TEST(ShellCommand, AFailingCommandStillReturnsItsOutput) {
    Pipe wake;
    EXPECT_EQ(con::captureShellOutput("echo partial; exit 3", wake.fds[0], [] { return false; }), "partial\n");
    const std::string missing = con::captureShellOutput("no-such-command-here", wake.fds[0], [] { return false; });
    EXPECT_NE(missing.find("not found"), std::string::npos) << missing;
}

// A wake-up asks whether to stop; a yes ends the command long before it
// would end by itself.
TEST(ShellCommand, StopEndsALongCommand) {
    Pipe wake;
    ASSERT_EQ(write(wake.fds[1], "x", 1), 1);
    int asked = 0;
    const auto start = std::chrono::steady_clock::now();
    // exec turns the shell itself into sleep, so no child is left holding the output open once
    // that process ends.
    const std::string out = con::captureShellOutput("echo started; exec sleep 30", wake.fds[0], [&] {
        char b;
        // Takes the byte out of the pipe, which would otherwise stay readable.
        EXPECT_EQ(read(wake.fds[0], &b, 1), 1);
        ++asked;
        return true;
    });
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(asked, 1);
    // The wake-up is pending before the command starts, so the stop may beat echo: 0 to 8 bytes
    // are all right.
    EXPECT_LE(out.size(), std::string("started\n").size());
}

}  // namespace
