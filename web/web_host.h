// The emulated PC's host in a web page: the canvas is its monitor, the page's
// keyboard its keyboard, the browser's local time its clock, and its waits give
// control back to the browser (the build uses ASYNCIFY for that).
#pragma once

#include <functional>
#include <string_view>

#include "platform/pc.h"
#include "platform/render.h"
#include "platform/retrace.h"

namespace vantimor {

class WebHost final : public PcHost {
public:
    void awaitRetrace(EmulatedPc& pc) override;
    bool awaitKey(EmulatedPc& pc) override;
    double timeOfDay() override;
    bool inputOrOutputRedirected() override { return false; }
    void writeError(std::string_view line) override;

    // Shows what the monitor shows now, if it differs from what the canvas has.
    void presentScreen(const EmulatedPc& pc);

private:
    void takeTypedKeys(EmulatedPc& pc);

    RetraceSchedule schedule_;
    ScreenWatch watch_;  // what the canvas holds
    RgbImage picture_;
};

using Program = std::function<void(Display&, Console&)>;

// Runs a program on a fresh emulated PC until it ends; returns its exit status.
int runOnPage(const Program& program);

// Runs the program, tells the page when it has ended, and runs it again on a
// fresh PC whenever the page asks.
[[noreturn]] void keepRunningOnPage(const Program& program);

}  // namespace vantimor
