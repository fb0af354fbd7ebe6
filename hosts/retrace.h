// When a host lets the emulated vertical retraces come: at the mode's own
// refresh rate, on a grid of absolute deadlines (origin + n * period) so that
// waking late now and then does not make the rate drift. The host passes the
// time of its own clock, in any unit, the period in the same unit.
#pragma once

#include <cstdint>
#include <optional>

namespace vantimor {

struct RetraceSchedule {
    double period = 0;  // 0 before the first wait
    double origin = 0;  // on the host's clock
    std::int64_t count = 0;
};

// The moment at which a wait for the retrace that starts at `now` returns, in
// a mode of `period`. A new period starts a new grid one period from now. A
// wait that starts less than a period after its deadline returns at once and
// keeps the grid (the next deadlines catch up); one that starts more than a
// period late (a stall, a hidden page) restarts the grid at `now` rather than
// returning at once for every missed retrace.
double nextRetrace(RetraceSchedule& schedule, double now, double period);

// The pace of a session shown again at the times its trace gives (seconds
// since the session's start): the moment on the host's clock (ms) at which a
// time of the session is due, the first one asked for due at once. A pause
// holds the session's time. A host that falls more than `slackMs` behind (a
// stall, a hidden page) shows the rest that much later rather than rushing
// through it, as the retrace pacing restarts its grid.
class ReplayPace {
public:
    static constexpr double slackMs = 100;

    // Infinity while paused.
    double due(double time, double now);
    void pause(double now);
    void play(double now);
    bool paused() const { return pausedAt_.has_value(); }

private:
    std::optional<double> origin_;  // the host's time at the session's start
    std::optional<double> pausedAt_;
};

}  // namespace vantimor
