#include "hosts/retrace.h"

#include <limits>

namespace vantimor {

double nextRetrace(RetraceSchedule& schedule, double now, double period) {
    if (schedule.period != period) {
        schedule.period = period;
        schedule.origin = now;
        schedule.count = 0;
    }
    ++schedule.count;
    const double deadline = schedule.origin + static_cast<double>(schedule.count) * period;
    if (now - deadline > period) {
        schedule.origin = now;
        schedule.count = 0;
        return now;
    }
    return deadline;
}

double ReplayPace::due(double time, double now) {
    if (pausedAt_) return std::numeric_limits<double>::infinity();
    if (!origin_) origin_ = now - time * 1000;
    const double at = *origin_ + time * 1000;
    if (now - at <= slackMs) return at;
    *origin_ += now - at;
    return now;
}

void ReplayPace::pause(double now) {
    if (!pausedAt_) pausedAt_ = now;
}

void ReplayPace::play(double now) {
    if (!pausedAt_) return;
    if (origin_) *origin_ += now - *pausedAt_;
    pausedAt_.reset();
}

}  // namespace vantimor
