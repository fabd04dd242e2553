// The fan-out's queues: the game's bytes joined (the pieces themselves,
// shared between pages, not copies), a slow page dropped back to a fresh
// picture (bounded memory) while a fast page gets every byte, and the events
// that must arrive kept.
#include <gtest/gtest.h>

#include <string>

#include "server/play/send_queue.hpp"

namespace {

using server::Outgoing;
using server::SendQueue;
using server::shareBytes;

std::string text(const Outgoing& item) {
    std::string out;
    for (const auto& piece : item.pieces) out += *piece;
    EXPECT_EQ(out.size(), item.size);
    return out;
}

std::string drain(SendQueue& q) {
    std::string out;
    while (auto item = q.pop()) out += (item->binary ? "B:" : "E:") + text(*item) + "|";
    return out;
}

TEST(SendQueue, StreamBytesAreJoinedBetweenEvents) {
    SendQueue q(1000);
    q.pushStream(shareBytes("ab"));
    q.pushStream(shareBytes("cd"));
    q.pushEvent("{tone}", true);
    q.pushStream(shareBytes("ef"));
    EXPECT_EQ(q.queuedBytes(), 12u);
    EXPECT_EQ(drain(q), "B:abcd|E:{tone}|B:ef|");
    EXPECT_EQ(q.queuedBytes(), 0u);
}

TEST(SendQueue, PagesShareTheGamesPiecesAndAWaitingOneGathersThemInOneMessage) {
    SendQueue fast(1000), behind(1000);
    const auto first = shareBytes("ab"), second = shareBytes("cd");
    fast.pushStream(first);
    behind.pushStream(first);
    const auto sent = fast.pop();
    fast.pushStream(second);
    behind.pushStream(second);
    ASSERT_TRUE(sent && sent->pieces.size() == 1);
    EXPECT_EQ(sent->pieces[0].get(), first.get());
    const auto joined = behind.pop();
    ASSERT_TRUE(joined && joined->pieces.size() == 2);
    EXPECT_EQ(joined->pieces[0].get(), first.get());
    EXPECT_EQ(joined->pieces[1].get(), second.get());
    EXPECT_EQ(fast.pop()->pieces[0].get(), second.get());
}

TEST(SendQueue, ASlowPageGetsAFreshPictureAndStaysBounded) {
    SendQueue slow(100);
    SendQueue fast(100);
    std::string all;
    slow.pushEvent("{joined}", false);
    for (int i = 0; i < 50; ++i) {
        const std::string chunk = "chunk" + std::to_string(i) + ";";
        all += chunk;
        slow.pushStream(shareBytes(chunk));
        slow.pushEvent("{tone}", true);
        if (slow.needsPicture()) slow.pushPicture("[picture " + std::to_string(i) + "]");
        EXPECT_LE(slow.queuedBytes(), 100u + 20u);
        fast.pushStream(shareBytes(chunk));
        std::string got;
        while (auto item = fast.pop()) got += text(*item);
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
    q.pushStream(shareBytes("0123456789"));
    q.pushStream(shareBytes("x"));
    ASSERT_TRUE(q.needsPicture());
    q.pushStream(shareBytes("y"));
    q.pushEvent("{tone}", true);
    q.pushEvent("{ended}", false);
    EXPECT_EQ(drain(q), "E:{ended}|");
}

TEST(SendQueue, EventsThatMustArriveAreBoundedToo) {
    SendQueue q(100);
    q.pushStream(shareBytes(std::string(60, 's')));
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
    q.pushStream(shareBytes("more"));
    q.pushPicture("[picture]");
    EXPECT_EQ(drain(q), "");
}

}  // namespace
