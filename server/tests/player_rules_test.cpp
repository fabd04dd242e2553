// The pure rules of the players' side: which names are taken as given and
// which collide, how many attempts pass the limiter, and the daily clock.
#include <gtest/gtest.h>

#include <sodium.h>

#include <set>

#include "server/players/attempt_limiter.hpp"
#include "server/players/daily_game.hpp"
#include "server/players/password_hash.hpp"
#include "server/players/player_names.hpp"

namespace {

using namespace server;

TEST(PlayerNames, LengthLettersAndEnds) {
    struct Case {
        const char* name;
        bool ok;
    };
    for (const Case c : {Case{"Leo", true}, Case{"a_b-9", true}, Case{"ABCDEFGHIJKLMNOPQRST", true},
                         Case{"Lo", false}, Case{"ABCDEFGHIJKLMNOPQRSTU", false}, Case{"", false},
                         Case{"Lé0", false}, Case{"a b", false}, Case{"-leo", false}, Case{"leo_", false},
                         Case{"le'o", false}, Case{"le\no", false}})
        EXPECT_EQ(!nameProblem(c.name), c.ok) << c.name;
    EXPECT_TRUE(passwordProblem("short"));
    EXPECT_FALSE(passwordProblem("long enough"));
    EXPECT_TRUE(passwordProblem(std::string(kLongestPassword + 1, 'x')));
}

TEST(PlayerNames, NamesThatDifferByCaseShareAKey) {
    EXPECT_EQ(nameKey("Alice"), nameKey("aLICE"));
    EXPECT_EQ(nameKey("Alice_9"), "alice_9");
    EXPECT_NE(nameKey("Alice"), nameKey("Alica"));
}

TEST(AttemptLimiter, EachKeyHasItsShareOfAWindow) {
    AttemptLimiter limiter(3, 60);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(limiter.admit("a", 100 + i));
    EXPECT_FALSE(limiter.admit("a", 103));
    EXPECT_TRUE(limiter.admit("b", 103));
    // A refused attempt is not counted: the window opens a minute after the first.
    EXPECT_FALSE(limiter.admit("a", 159.9));
    EXPECT_TRUE(limiter.admit("a", 160.5));
    EXPECT_FALSE(limiter.admit("a", 160.6));
}

TEST(AttemptLimiter, ForgetsKeysWhoseWindowsHavePassed) {
    AttemptLimiter limiter(1, 10);
    for (int i = 0; i < 1000; ++i) limiter.admit("address-" + std::to_string(i), 5);
    EXPECT_EQ(limiter.keys(), 1000u);
    limiter.admit("late", 100);
    EXPECT_EQ(limiter.keys(), 1u);
}

TEST(DailyGame, DaysAndTheirDates) {
    EXPECT_EQ(dayText(0), "1970-01-01");
    EXPECT_EQ(dayNumber(86399), 0);
    EXPECT_EQ(dayNumber(86400), 1);
    EXPECT_EQ(dayNumber(-1), -1);
    EXPECT_EQ(dayText(dayNumber(1798156800)), "2026-12-25");
}

TEST(DailyGame, TheClockIsTheDocumentedKeyedFunctionOfTheDay) {
    ASSERT_TRUE(server::startSodium());
    const std::string key(kDailyKeyBytes, 'k'), other(kDailyKeyBytes, 'o');
    const auto hundredths = [](const con::TimeOfDay& c) { return ((c.hour * 60 + c.minute) * 60 + c.second) * 100 + c.hundredth; };
    // Day 20447 is 2026-12-25; the function of daily_game.hpp, step by step.
    const std::string message = "vimba daily 20447";
    unsigned char digest[16];
    crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                       reinterpret_cast<const unsigned char*>(key.data()), key.size());
    std::uint64_t h = 0;
    for (int i = 7; i >= 0; --i) h = h << 8 | digest[i];
    EXPECT_EQ(hundredths(dailyClock(key, 20447)), static_cast<int>(h % 8640000U));

    // Without the key no day's clock can be told in advance: neither from
    // another key nor from the day alone, as the function once was public.
    const auto unkeyed = [](std::int64_t day) {
        std::uint32_t u = static_cast<std::uint32_t>(static_cast<std::uint64_t>(day) * 2654435761ULL);
        u ^= u >> 15;
        u *= 2246822519U;
        u ^= u >> 13;
        return static_cast<int>(u % 8640000U);
    };
    int sameAsOther = 0, sameAsUnkeyed = 0;
    for (std::int64_t day = 20447; day < 20447 + 366; ++day) {
        const con::TimeOfDay c = dailyClock(key, day);
        EXPECT_LT(c.hour, 24);
        sameAsOther += hundredths(c) == hundredths(dailyClock(other, day));
        sameAsUnkeyed += hundredths(c) == unkeyed(day);
    }
    EXPECT_LT(sameAsOther, 3);
    EXPECT_LT(sameAsUnkeyed, 3);
}

TEST(DailyGame, NextDaysStartOtherGames) {
    // Only bits 8 to 23 of the generator come from the clock: compare those.
    std::uint32_t last = 0;
    std::set<std::uint32_t> seen;
    const std::int64_t first = dayNumber(1798156800);
    for (std::int64_t day = first; day < first + 366; ++day) {
        con::Rng rng;
        con::seedFromClock(rng, con::secondsSinceMidnight(dailyClock(std::string(kDailyKeyBytes, 'k'), day)));
        const std::uint32_t seed = rng.x >> 8 & 0xFFFF;
        EXPECT_NE(seed, last) << dayText(day);
        last = seed;
        seen.insert(seed);
    }
    EXPECT_GT(seen.size(), 350u);
}

}  // namespace
