// The generator, its seeding, rounding and number texts, against known values.
#include "console/numbers.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>

namespace {

using con::Rng;

TEST(Generator, FirstStatesFromTheStart) {
    Rng rng;
    EXPECT_EQ(rng.x, 0x050000u);
    // Each state is a 24-bit whole number and the value drawn is that state over 2^24: 0xB49EC3 is
    // 11837123, which gives 0.70555.
    const std::uint32_t expected[] = {0xB49EC3, 0x888E7A, 0x945B55};
    for (std::uint32_t state : expected) {
        const double r = con::nextRandom(rng);
        EXPECT_EQ(rng.x, state);
        EXPECT_EQ(r, state / 16777216.0);
    }
}

TEST(Generator, ValuesStayInTheUnitIntervalAndAreExactFloats) {
    Rng rng;
    for (int i = 0; i < 100000; ++i) {
        const double r = con::nextRandom(rng);
        ASSERT_GE(r, 0.0);
        ASSERT_LT(r, 1.0);
        // A 24-bit state over a power of two fits a float's 24-bit significand, so the trip
        // through float must change nothing.
        ASSERT_EQ(static_cast<double>(static_cast<float>(r)), r);
        ASSERT_LE(rng.x, 0xFFFFFFu);
    }
}

TEST(Generator, DrawStepsOncePerCallWhateverTheRange) {
    struct Case {
        double n;
        double expected;  // from the first state 0xB49EC3, r = 0.70555...
    };
    // The result is n times r rounded down, not towards zero: 6 gives 4.23 and so 4, while -6
    // gives -4.23 and so -5. A range of 0 yields 0.
    const Case cases[] = {{6, 4}, {1, 0}, {0, 0}, {2.5, 1}, {-6, -5}, {27, 19}, {100, 70}};
    for (const Case& c : cases) {
        // A fresh generator for each case, so that r is the same for all of them and the state
        // shows exactly one step, also for n = 0.
        Rng rng;
        EXPECT_EQ(con::R(rng, c.n), c.expected) << "n = " << c.n;
        EXPECT_EQ(rng.x, 0xB49EC3u) << "n = " << c.n;
    }
}

TEST(Seeding, SecondsSinceMidnightKeepsHundredthsInSinglePrecision) {
    EXPECT_EQ(con::secondsSinceMidnight({0, 0, 0, 0}), 0.0f);
    // 3600 + 2 * 60 + 3 + 0.45 = 3723.45, compared as a float because the seeding depends on the
    // exact bits.
    EXPECT_EQ(con::secondsSinceMidnight({1, 2, 3, 45}), 3723.45f);
    EXPECT_EQ(con::secondsSinceMidnight({23, 59, 59, 99}), static_cast<float>(8639999 / 100.0));
}

TEST(Seeding, ReplacesBitsEightToTwentyThreeWithTheMixedWords) {
    const float times[] = {0.0f, 0.01f, 3723.45f, 43200.5f, 86399.99f};
    for (float t : times) {
        const auto bits = std::bit_cast<std::uint64_t>(static_cast<double>(t));
        // XORs the top 16-bit word of the double with the one below it; the mask drops what the
        // first shift leaves above 16 bits.
        const std::uint32_t mixed = static_cast<std::uint32_t>(((bits >> 32) ^ (bits >> 48)) & 0xFFFF);
        Rng fresh;
        con::seedFromClock(fresh, t);
        EXPECT_EQ(fresh.x, mixed << 8) << t;  // bits 0-7 of the start state are 0
        // A start state with a low byte other than 0 shows that seeding keeps that byte (0xEF) and
        // replaces the two above it.
        Rng other{0xABCDEF};
        con::seedFromClock(other, t);
        EXPECT_EQ(other.x, (mixed << 8) | 0xEF) << t;
    }
    // 3723.45 as a double is 0x40AD16E6 60000000: w3 = 0x40AD, w2 = 0x16E6.
    Rng rng;
    // Worked through, 0x40AD ^ 0x16E6 is 0x564B, so the state becomes 0x564B00.
    con::seedFromClock(rng, 3723.45f);
    EXPECT_EQ(rng.x, (0x40ADu ^ 0x16E6u) << 8);
}

TEST(Seeding, SameHundredthGivesTheSameSequence) {
    Rng a, b;
    con::seedFromClock(a, con::secondsSinceMidnight({12, 34, 56, 78}));
    con::seedFromClock(b, con::secondsSinceMidnight({12, 34, 56, 78}));
    for (int i = 0; i < 10; ++i) EXPECT_EQ(con::nextRandom(a), con::nextRandom(b));
}

TEST(Rounding, NearestWithTiesToEvenAndClampedToSixteenBits) {
    struct Case {
        double in;
        int out;
    };
    // Ties go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. Near the ends both rules
    // meet: 32766.5 rounds to the even 32766, while 32767.5 would round to 32768 and is held at
    // 32767. NaN gives 0, and the infinities give the ends of the range.
    const Case cases[] = {{2.5, 2},      {3.5, 4},       {-2.5, -2},    {2.4999, 2}, {-0.5, 0},
                          {7, 7},        {-3, -3},       {0.5000001, 1}, {40000, 32767},
                          {-40000, -32768}, {NAN, 0},
                          // The ends of the 16-bit range, whole and halfway.
                          {32767, 32767}, {-32768, -32768}, {32766.5, 32766}, {32767.5, 32767},
                          {-32767.5, -32768}, {-32768.5, -32768}, {INFINITY, 32767}, {-INFINITY, -32768},
                          {-0.0, 0}, {1e300, 32767}};
    for (const Case& c : cases) EXPECT_EQ(con::roundToWhole(c.in), c.out) << c.in;
}

TEST(NumberText, PlainAndExponentForms) {
    struct Case {
        double in;
        const char* out;
    };
    // A number that is not negative has a space where the minus would stand, and no zero is
    // written before the point. Seven digits are kept: 9999999 is still plain, 10000000 takes an
    // exponent, and 12345678 is rounded to 1.234568E+07. On the small side 0.0000001 is plain,
    // with seven decimals, and 0.00000001 takes an exponent.
    const Case cases[] = {
        {7, " 7"},
        {-3, "-3"},
        {0, " 0"},
        {100, " 100"},
        {1234567, " 1234567"},
        {9999999, " 9999999"},
        {12345678, " 1.234568E+07"},
        {10000000, " 1E+07"},
        {0.5, " .5"},
        {-0.05, "-.05"},
        {0.1, " .1"},
        {1.5, " 1.5"},
        {-20, "-20"},
        {305, " 305"},
        {16777216, " 1.677722E+07"},
        {12345665, " 1.234567E+07"},  // a dropped half rounds up
        {16777215, " 1.677722E+07"},
        {0.0000001, " .0000001"},
        {0.00000001, " 1E-08"},
        {123.25, " 123.25"},
        {1e20, " 1E+20"},
        {-1.25e-10, "-1.25E-10"},
    };
    for (const Case& c : cases) EXPECT_EQ(con::numberText(c.in), c.out) << c.in;
}

}  // namespace
