// Watching a trace on the page: the program runs again on a fresh PC as the
// runner's rerun runs it (trace/check.h), the keys and clock readings the
// trace's, every other call checked against it, and the screen shown on the
// page's monitor at the times the trace gives, paused and played as the page
// asks. The trace's bytes come from the page as they are needed.
#pragma once

#include <optional>
#include <string_view>

#include "hosts/retrace.h"
#include "hosts/session.h"
#include "platform/pc.h"
#include "trace/check.h"
#include "web/page_monitor.h"

namespace vantimor {

// The page asked to stop watching (another trace, or the demo again).
struct WatchStopped {};

class WatchHost final : public PcHost, public trace::RerunListener {
public:
    void awaitRetrace(EmulatedPc& pc) override;
    bool awaitKey(EmulatedPc& pc) override;  // the input has ended
    double timeOfDay() override { return 0; }  // never asked: the trace answers the clock
    bool inputOrOutputRedirected() override { return false; }  // as in the rerun
    void writeError(std::string_view line) override;

    void keyWaitAnswered(const EmulatedPc& pc) override;
    void retraceTimed(std::optional<double> at) override { clock_.nextRetraceTime = at; }

    void present(const EmulatedPc& pc) { monitor_.present(pc); }
    // Does what the page asked for; a stop throws WatchStopped while `watching`.
    void serveRequests(const EmulatedPc& pc, bool watching);

private:
    // Waits until the session's `time` is due, serving the page meanwhile.
    void waitFor(double time, const EmulatedPc& pc);

    PageMonitor monitor_;
    trace::RerunClock clock_;
    ReplayPace pace_;
};

// Watches each trace that the page opens, one after another.
[[noreturn]] void keepWatchingOnPage(const Program& program);

}  // namespace vantimor
