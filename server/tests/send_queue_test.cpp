// The fan-out's queues: the game's bytes joined, a slow page dropped back to
// a fresh picture (bounded memory) while a fast page gets every byte, and
// the events that must arrive kept.
#include <gtest/gtest.h>

#include <string>

#include "server/play/send_queue.hpp"

namespace {

using server::Outgoing;
using server::SendQueue;

std::string drain(SendQueue& q) {
    std::string out;
    while (auto item = q.pop()) out += (item->binary ? "B:" : "E:") + item->bytes + "|";
    return out;
}

TEST(SendQueue, StreamBytesAreJoinedBetweenEvents) {
    SendQueue q(1000);
    q.pushStream("ab");
    q.pushStream("cd");
    q.pushEvent("{tone}", true);
    q.pushStream("ef");
    EXPECT_EQ(q.queuedBytes(), 12u);
    EXPECT_EQ(drain(q), "B:abcd|E:{tone}|B:ef|");
    EXPECT_EQ(q.queuedBytes(), 0u);
}

TEST(SendQueue, ASlowPageGetsAFreshPictureAndStaysBounded) {
    SendQueue slow(100);
    SendQueue fast(100);
    std::string all;
    slow.pushEvent("{joined}", false);
    for (int i = 0; i < 50; ++i) {
        const std::string chunk = "chunk" + std::to_string(i) + ";";
        all += chunk;
        slow.pushStream(chunk);
        slow.pushEvent("{tone}", true);
        if (slow.needsPicture()) slow.pushPicture("[picture " + std::to_string(i) + "]");
        EXPECT_LE(slow.queuedBytes(), 100u + 20u);
        fast.pushStream(chunk);
        std::string got;
        while (auto item = fast.pop()) got += item->bytes;
        EXPECT_EQ(got, chunk);
    }
    const std::string rest = drain(slow);
    // The event that must arrive is still first; the picture stands for what
    // was dropped; what follows it is the stream since.
    EXPECT_EQ(rest.rfind("E:{joined}|", 0), 0u) << rest;
    EXPECT_NE(rest.find("B:[picture "), std::string::npos) << rest;
    EXPECT_TRUE(rest.ends_with("chunk49;|") || rest.ends_with("[picture 49]|")) << rest;
    EXPECT_EQ(rest.find("chunk0;"), std::string::npos) << rest;
}

TEST(SendQueue, WhileAPictureIsOwedNothingIsQueued) {
    SendQueue q(10);
    q.pushStream("0123456789");
    q.pushStream("x");
    ASSERT_TRUE(q.needsPicture());
    q.pushStream("y");
    q.pushEvent("{tone}", true);
    q.pushEvent("{ended}", false);
    EXPECT_EQ(drain(q), "E:{ended}|");
}

TEST(SendQueue, EventsThatMustArriveAreBoundedToo) {
    SendQueue q(100);
    q.pushStream(std::string(60, 's'));
    // The stream makes room for an event that must arrive...
    q.pushEvent(std::string(50, 'e'), false);
    EXPECT_FALSE(q.overrun());
    EXPECT_TRUE(q.needsPicture());
    EXPECT_LE(q.queuedBytes(), 100u);
    // ...but those events alone past the cap overrun the queue, which then
    // holds nothing and takes nothing.
    for (int i = 0; i < 10 && !q.overrun(); ++i) q.pushEvent(std::string(20, 'r'), false);
    EXPECT_TRUE(q.overrun());
    EXPECT_EQ(q.queuedBytes(), 0u);
    q.pushEvent("{ended}", false);
    q.pushStream("more");
    q.pushPicture("[picture]");
    EXPECT_EQ(drain(q), "");
}

}  // namespace
