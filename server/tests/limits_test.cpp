// The key rate (whole messages only) and the connections per address.
#include <gtest/gtest.h>

#include "server/limits.hpp"

namespace {

TEST(KeyRate, ABurstPassesThenTheRateHoldsAndMessagesAreNeverCut) {
    server::KeyRate rate(10, 20);
    EXPECT_TRUE(rate.admit(0.0, 15));
    EXPECT_FALSE(rate.admit(0.0, 6));  // 5 left: a message of 6 is dropped whole
    EXPECT_TRUE(rate.admit(0.0, 5));
    EXPECT_FALSE(rate.admit(0.05, 1));
    EXPECT_TRUE(rate.admit(0.15, 1));  // 1.5 bytes back after 0.15 s
    EXPECT_TRUE(rate.admit(100.0, 20));  // refilled to the burst, no more
    EXPECT_FALSE(rate.admit(100.0, 1));
    EXPECT_FALSE(rate.admit(50.0, 1));  // a clock going back gives nothing
}

TEST(ConnectionCounter, EachAddressHasItsShare) {
    server::ConnectionCounter counter(2);
    EXPECT_TRUE(counter.admit("127.0.0.1"));
    EXPECT_TRUE(counter.admit("127.0.0.1"));
    EXPECT_FALSE(counter.admit("127.0.0.1"));
    EXPECT_TRUE(counter.admit("::1"));
    EXPECT_EQ(counter.count("127.0.0.1"), 2u);
    counter.release("127.0.0.1");
    EXPECT_TRUE(counter.admit("127.0.0.1"));
    counter.release("10.0.0.9");  // never admitted: nothing happens
    EXPECT_EQ(counter.count("10.0.0.9"), 0u);
}

}  // namespace
