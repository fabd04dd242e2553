// Tone events never hold the game: a reader that is slow loses events, one
// that is gone costs nothing (no SIGPIPE), and the game's timing is its own.
#include "tone_event_speaker.hpp"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace sound {

std::string toneEventLine(int frequency, double seconds) {
    char line[64];
    const int n = std::snprintf(line, sizeof line, "tone %d %.6f\n", frequency, seconds);
    return std::string(line, static_cast<std::size_t>(n));
}

void ToneEventSpeaker::start(double, int frequency, double seconds) {
    if (descriptor_ < 0) return;
    const std::string line = toneEventLine(frequency, seconds);
    ssize_t written = send(descriptor_, line.data(), line.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (written < 0 && errno == ENOTSOCK) written = write(descriptor_, line.data(), line.size());
    if (written < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) descriptor_ = -1;
}

}  // namespace sound
