#include "hosts/retrace.h"

#include <gtest/gtest.h>

#include <limits>

namespace vantimor {
namespace {

constexpr double period70 = 1.0 / 70.086;
constexpr double period60 = 1.0 / 59.94;

TEST(RetraceSchedule, Grid) {
    RetraceSchedule s;
    const double start = 100.0;
    EXPECT_DOUBLE_EQ(nextRetrace(s, start, period70), start + period70);
    // Waits that start at various points within a frame keep to the grid.
    EXPECT_DOUBLE_EQ(nextRetrace(s, start + period70 + 0.001, period70), start + 2 * period70);
    EXPECT_DOUBLE_EQ(nextRetrace(s, start + 2 * period70 + 0.013, period70), start + 3 * period70);
    EXPECT_DOUBLE_EQ(nextRetrace(s, start + 3 * period70, period70), start + 4 * period70);
}

TEST(RetraceSchedule, LateWithinAFrame) {
    RetraceSchedule s;
    nextRetrace(s, 0.0, period70);  // deadline 1 period
    // The program overran: it waits again half a period after the next deadline.
    const double late = 2.5 * period70;
    EXPECT_DOUBLE_EQ(nextRetrace(s, late, period70), 2 * period70);  // in the past: no sleep
    EXPECT_DOUBLE_EQ(nextRetrace(s, late + 0.0001, period70), 3 * period70);  // back on the grid
}

TEST(RetraceSchedule, LateByMore) {
    RetraceSchedule s;
    nextRetrace(s, 0.0, period70);
    nextRetrace(s, period70, period70);  // deadline 2 periods
    const double stalled = 10.0;           // e.g. the window was dragged, or a menu came between
    EXPECT_DOUBLE_EQ(nextRetrace(s, stalled, period70), stalled);
    // The new grid starts there: one retrace a period, none owed for the stall.
    EXPECT_DOUBLE_EQ(nextRetrace(s, stalled + 0.002, period70), stalled + period70);
    EXPECT_DOUBLE_EQ(nextRetrace(s, stalled + period70 + 0.002, period70), stalled + 2 * period70);
}

TEST(RetraceSchedule, NewRate) {
    RetraceSchedule s;
    nextRetrace(s, 0.0, period70);
    nextRetrace(s, period70, period70);
    const double now = 2 * period70 + 0.003;
    EXPECT_DOUBLE_EQ(nextRetrace(s, now, period60), now + period60);
    EXPECT_DOUBLE_EQ(nextRetrace(s, now + period60, period60), now + 2 * period60);
}

// A host that wakes up to 3 ms late at every deadline and then takes up to
// 6 ms to draw still sees retraces at exactly the mode's rate on average.
TEST(RetraceSchedule, SleepingLate) {
    for (const double period : {period70, period60}) {
        RetraceSchedule s;
        double now = 5.0, first = 0, last = 0;
        const int frames = 700;
        unsigned noise = 12345;
        for (int i = 0; i < frames; ++i) {
            noise = noise * 1103515245u + 12345u;
            const double drawing = 0.006 * ((noise >> 16) % 1000) / 1000.0;
            const double oversleep = 0.003 * ((noise >> 8) % 1000) / 1000.0;
            const double deadline = nextRetrace(s, now + drawing, period);
            const double woke = std::max(now + drawing, deadline) + oversleep;
            if (i == 0) first = deadline;
            last = deadline;
            now = woke;
        }
        EXPECT_NEAR((last - first) / (frames - 1), period, period * 1e-9);
    }
}

// A session shown again: each time of the session due at the host's start
// plus that time, whatever the host's clock read when it was asked.
TEST(ReplayPace, SessionTimesOnTheHostsClock) {
    ReplayPace pace;
    EXPECT_DOUBLE_EQ(pace.due(0.5, 1000.0), 1000.0);  // the first time is due at once
    EXPECT_DOUBLE_EQ(pace.due(0.6, 1010.0), 1100.0);
    EXPECT_DOUBLE_EQ(pace.due(0.6, 1099.0), 1100.0);  // woken early: still due then
    EXPECT_DOUBLE_EQ(pace.due(2.5, 1101.0), 3000.0);  // a long wait in the session is waited
    EXPECT_DOUBLE_EQ(pace.due(2.5, 3000.0 + ReplayPace::slackMs), 3000.0);  // late within the slack: no shift
}

TEST(ReplayPace, PauseHoldsTheSessionsTime) {
    ReplayPace pace;
    pace.due(0.0, 0.0);
    EXPECT_FALSE(pace.paused());
    pace.pause(100.0);
    pace.pause(150.0);  // a second pause changes nothing
    EXPECT_TRUE(pace.paused());
    EXPECT_EQ(pace.due(0.2, 5000.0), std::numeric_limits<double>::infinity());
    pace.play(5100.0);
    EXPECT_FALSE(pace.paused());
    // 5 s paused: the session's 0.2 s comes 5 s later than it would have.
    EXPECT_DOUBLE_EQ(pace.due(0.2, 5100.0), 5200.0);
    pace.play(6000.0);  // not paused: nothing moves
    EXPECT_DOUBLE_EQ(pace.due(0.3, 5250.0), 5300.0);
}

TEST(ReplayPace, LateByMoreThanTheSlack) {
    ReplayPace pace;
    pace.due(0.0, 0.0);
    // The host stalled for 2 s: the session goes on from there, not rushing.
    EXPECT_DOUBLE_EQ(pace.due(0.1, 2100.0), 2100.0);
    EXPECT_DOUBLE_EQ(pace.due(0.2, 2110.0), 2200.0);
}

TEST(ReplayPace, PausedBeforeTheFirstTime) {
    ReplayPace pace;
    pace.pause(10.0);
    EXPECT_EQ(pace.due(0.0, 20.0), std::numeric_limits<double>::infinity());
    pace.play(30.0);
    EXPECT_DOUBLE_EQ(pace.due(0.0, 30.0), 30.0);
    EXPECT_DOUBLE_EQ(pace.due(1.0, 30.0), 1030.0);
}

}  // namespace
}  // namespace vantimor
