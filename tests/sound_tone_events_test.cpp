// The tone-event speaker: one line per tone on a socket, and a reader that is
// slow or gone never holds or kills the game.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "sound/tone_event_speaker.hpp"

namespace {

struct SocketPair {
    int game = -1;
    int reader = -1;
    SocketPair() {
        int fds[2];
        EXPECT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET, 0, fds), 0);
        game = fds[0];
        reader = fds[1];
    }
    ~SocketPair() {
        close(game);
        if (reader >= 0) close(reader);
    }
    std::string read() const {
        char buffer[128];
        const ssize_t n = recv(reader, buffer, sizeof buffer, MSG_DONTWAIT);
        return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
    }
};

TEST(ToneEvents, EachToneIsOneLineInOrder) {
    SocketPair pair;
    sound::ToneEventSpeaker speaker(pair.game);
    speaker.start(0.0, 800, 1.0 / 18.2);
    speaker.start(0.1, 0, 0.5);
    EXPECT_EQ(pair.read(), "tone 800 0.054945\n");
    EXPECT_EQ(pair.read(), "tone 0 0.500000\n");
    EXPECT_EQ(pair.read(), "");
}

TEST(ToneEvents, AFullOrClosedReaderNeitherBlocksNorKills) {
    SocketPair pair;
    sound::ToneEventSpeaker speaker(pair.game);
    for (int i = 0; i < 100000; ++i) speaker.start(0.0, 440, 0.1);  // far beyond the socket's buffer
    EXPECT_EQ(pair.read(), "tone 440 0.100000\n");
    close(pair.reader);
    pair.reader = -1;
    speaker.start(0.0, 440, 0.1);  // no SIGPIPE
    speaker.start(0.0, 440, 0.1);
}

}  // namespace
