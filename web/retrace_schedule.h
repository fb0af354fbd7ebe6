// When the next vertical retrace is due: deadlines start + n * period on the
// page's clock, so that the rate holds however long each frame took. After a
// pause (a hidden tab, a slow frame) the schedule starts again from now rather
// than catching up with a burst of frames.
#pragma once

namespace vantimor {

struct RetraceSchedule {
    double periodMs = 0;  // 0: not started
    double startMs = 0;
    long long count = 0;  // retraces since startMs
};

// The time (ms) at which the next retrace begins, given the time now and the
// mode's refresh rate; advances the schedule by one retrace.
inline double nextRetrace(RetraceSchedule& s, double nowMs, double refreshHz) {
    const double period = 1000.0 / refreshHz;
    if (s.periodMs != period) s = RetraceSchedule{period, nowMs, 0};
    const double due = s.startMs + static_cast<double>(s.count + 1) * period;
    if (nowMs - due > period) {
        s.startMs = nowMs;  // more than a frame late: begin again from now
        s.count = 0;
        return nowMs;
    }
    ++s.count;
    return due;
}

}  // namespace vantimor
