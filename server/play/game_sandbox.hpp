// The system calls a game may make, as a seccomp filter loaded between
// fork() and exec(): what the game does when it plays, continues and sends
// its tones, and nothing else. A call outside the set fails with EPERM
// rather than killing the game: the game's own error paths (a file it
// cannot write, a terminal mode it cannot set) then run as they would on a
// system that refuses them, and the game ends cleanly with its recording
// whole. No socket, no child, no other program, no tracing, no signal to
// another process.
#pragma once

#include <linux/filter.h>
#include <sys/types.h>

#include <vector>

namespace server {

// The descriptor the game's program is executed from (execveat with an
// empty path, the one exec the filter lets through): above the game's
// open-file limit, so that the game can never put another file there.
inline constexpr int kProgramDescriptor = 255;

// The filter as a program for the kernel; built before fork(), since the
// child may only make async-signal-safe calls. Throws std::system_error.
std::vector<sock_filter> gameFilter();

// In the child: no new privileges, then the filter, with the comparisons
// against the game's own process id made against `self`. Only system
// calls; false when the kernel refuses.
bool enterGameFilter(std::vector<sock_filter>& filter, pid_t self);

}  // namespace server
