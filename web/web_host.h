// The emulated PC's host in a web page: the canvas is its monitor, the page's
// keyboard its keyboard, the browser's local time its clock, and its waits give
// control back to the browser (the build uses ASYNCIFY for that).
#pragma once

#include <string>
#include <string_view>

#include "platform/pc.h"
#include "hosts/retrace.h"
#include "hosts/session.h"
#include "trace/recorder.h"
#include "web/page_monitor.h"

namespace vantimor {

class WebHost final : public PcHost {
public:
    void awaitRetrace(EmulatedPc& pc) override;
    bool awaitKey(EmulatedPc& pc) override;
    double timeOfDay() override;
    bool inputOrOutputRedirected() override { return false; }
    void writeError(std::string_view line) override;

    // Shows what the monitor shows now, where it differs from what the canvas
    // has or the canvas has a new size.
    void presentScreen(const EmulatedPc& pc) { monitor_.present(pc); }
    // Does what the page asked for: a screenshot, the trace. `ending`: the
    // lines that would end the trace if the session stopped here, which the
    // trace offered while the program runs ends with, so that it can be run
    // again as a whole session.
    void serveRequests(const EmulatedPc& pc, std::string_view ending = {});
    // The program has faulted: it ends with status 1.
    void noteFault() { faulted_ = true; }

    // The session's trace, which the page keeps.
    trace::TraceOutput& trace() { return trace_; }

private:
    void takeTypedKeys(EmulatedPc& pc);

    bool faulted_ = false;
    RetraceSchedule schedule_;
    PageMonitor monitor_;
    // Lines go to the page in batches, which it compresses as they come: a
    // minute of the cube turning is 9 MB of trace, 0.4 MB compressed.
    class PageTrace final : public trace::TraceOutput {
    public:
        PageTrace();
        void writeLine(std::string_view line) override;
        void flush() override;
        bool failed() const override { return false; }

    private:
        std::string lines_;
    } trace_;
};

// Runs a program on a fresh emulated PC until it ends, then serves the page's
// requests until it asks for a restart; returns the program's exit status.
int runOnPage(const Program& program);

// Runs the program again and again, on a fresh PC each time the page asks.
[[noreturn]] void keepRunningOnPage(const Program& program);

}  // namespace vantimor
