/*
 * Checks time in two stages: ticksAt turns seconds since midnight into whole ticks of 65536 /
 * 1193182 s, and clockReading turns a tick count into a single-precision time cut to hundredths.
 * readingAt chains the two, so a reading belongs to the start of the current tick, not to the time
 * asked for. The cases cover tick edges, unusable times and the wrap at midnight.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/clock.h"

namespace vantimor {
namespace {

float readingAt(double t) { return clockReading(ticksAt(t)); }

TEST(Clock, Ticks) {
    EXPECT_EQ(ticksAt(0.0), 0);
    EXPECT_EQ(ticksAt(0.05), 0);
    EXPECT_EQ(ticksAt(0.055), 1);
    EXPECT_EQ(ticksAt(1.0), 18);
    EXPECT_EQ(ticksAt(3600.0), 65543);  // 65543.4 ticks an hour
}

TEST(Clock, TickBoundary) {
    const double tick1 = 65536.0 / 1193182.0;
    EXPECT_EQ(ticksAt(std::nextafter(tick1, 0.0)), 0);
    EXPECT_EQ(ticksAt(std::nextafter(tick1, 1.0)), 1);
    // The nearest double to that start lies just before it, though its
    // product with 1193182 rounds up to 65536.
    EXPECT_EQ(ticksAt(0.05492540115422458), 0);
    EXPECT_EQ(ticksAt(0.10985080230844917), 1);
    // Tick 1193182 begins at exactly 65536 s.
    EXPECT_EQ(ticksAt(65536.0), 1193182);
    EXPECT_EQ(ticksAt(std::nextafter(65536.0, 0.0)), 1193181);
}

TEST(Clock, BadTimes) {
    // Converting NaN or infinity to an integer is undefined in C++, so such times need an answer
    // of their own: tick 0.
    EXPECT_EQ(ticksAt(-1.0), 0);
    EXPECT_EQ(ticksAt(-1e300), 0);
    EXPECT_EQ(ticksAt(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(ticksAt(std::numeric_limits<double>::infinity()), 0);
}

TEST(Clock, FirstTicks) {
    EXPECT_EQ(readingAt(0.0), 0.0f);
    EXPECT_EQ(static_cast<double>(readingAt(0.055)), 0.05000000074505806);
    // Tick 2 starts at 0.1098 s and reads 0.10: hundredths are cut off, not rounded.
    EXPECT_EQ(clockReading(2), 0.10f);
    EXPECT_EQ(clockReading(3), 0.16f);
    EXPECT_EQ(clockReading(18), 0.98f);
    EXPECT_EQ(clockReading(19), 1.04f);
}

TEST(Clock, Steps) {
    float previous = clockReading(0);
    for (std::int32_t tick = 1; tick < 2000; ++tick) {
        const float now = clockReading(tick);
        const float step = now - previous;
        // A tick lasts 0.0549 s, so cut readings step by 0.05 or 0.06; the 0.005 margin takes up
        // single-precision rounding.
        ASSERT_GE(step, 0.045f) << "tick " << tick;
        ASSERT_LE(step, 0.065f) << "tick " << tick;
        previous = now;
    }
}

TEST(Clock, Reading) {
    // 1:02:03.3 is tick 67788, which began at 1:02:03.28...
    EXPECT_EQ(ticksAt(3723.3), 67788);
    EXPECT_EQ(readingAt(3723.3), 3723.28f);
}

TEST(Clock, Midnight) {
    const float lastReading = clockReading(ticksPerDay - 1);
    EXPECT_EQ(lastReading, 86399.79f);  // 23:59:59.79
    EXPECT_EQ(readingAt(86399.82), lastReading);
    // The count reaches 0x1800B0 at 86399.853 s and falls back to midnight.
    EXPECT_EQ(ticksAt(86399.86), 0);
    EXPECT_EQ(readingAt(86399.999), 0.0f);
    EXPECT_EQ(readingAt(86400.0), 0.0f);
    EXPECT_EQ(clockReading(ticksPerDay), 0.0f);
}

TEST(Clock, ModuloADay) {
    for (const double t : {0.3, 12.5, 3600.0, 45678.9}) {
        // Whole days must come off in seconds: the tick count's own day ends at 86399.853 s, so
        // wrapping by ticks alone would run 0.147 s, over two ticks, ahead after one day.
        EXPECT_EQ(ticksAt(t + 86400.0), ticksAt(t)) << t;
        EXPECT_EQ(ticksAt(t + 5 * 86400.0), ticksAt(t)) << t;
    }
}

}  // namespace
}  // namespace vantimor
