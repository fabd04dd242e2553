// The bounded keyboard queue: order, the bound, and the count of arrivals.
#include "console/key_queue.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(KeyQueue, KeepsTheOrderTyped) {
    con::KeyQueue q;
    EXPECT_EQ(q.take(), "");
    q.push({"a", std::string("\0H", 2), "b"});
    q.push({"c"});
    EXPECT_EQ(q.take(), "a");
    EXPECT_EQ(q.take(), std::string("\0H", 2));
    EXPECT_EQ(q.take(), "b");
    EXPECT_EQ(q.take(), "c");
    EXPECT_TRUE(q.empty());
    EXPECT_EQ(q.arrived(), 4u);
}

// A flood beyond the bound loses its newest keys; once there is room again,
// new keys are queued as before.
TEST(KeyQueue, AFloodLosesItsNewestKeys) {
    con::KeyQueue q;
    std::vector<std::string> flood;
    for (std::size_t i = 0; i < con::KeyQueue::kCapacity + 100; ++i) flood.push_back(std::to_string(i));
    q.push(flood);
    EXPECT_EQ(q.size(), con::KeyQueue::kCapacity);
    EXPECT_EQ(q.arrived(), con::KeyQueue::kCapacity + 100);
    q.push({"late"});
    EXPECT_EQ(q.size(), con::KeyQueue::kCapacity) << "still full";
    EXPECT_EQ(q.arrived(), con::KeyQueue::kCapacity + 101) << "the dropped key still arrived";
    EXPECT_EQ(q.take(), "0");
    q.push({"after"});
    for (std::size_t i = 1; i < con::KeyQueue::kCapacity; ++i) ASSERT_EQ(q.take(), std::to_string(i));
    EXPECT_EQ(q.take(), "after");
    EXPECT_TRUE(q.empty());
}

}  // namespace
