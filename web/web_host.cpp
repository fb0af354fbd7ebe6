#include "web/web_host.h"

#include <optional>

#include "web/browser.h"

namespace vantimor {

void WebHost::awaitRetrace(EmulatedPc& pc) {
    const double now = browser::nowMs();
    const double due = nextRetrace(schedule_, now, 1000.0 / pc.adapter().spec->refreshHz);
    browser::sleepMs(due - now);  // even when due now: the page must get its turn
    browser::noteRetrace();
    takeTypedKeys(pc);
    serveRequests(pc);
    presentScreen(pc);
}

bool WebHost::awaitKey(EmulatedPc& pc) {
    for (;;) {
        takeTypedKeys(pc);
        if (pc.hasKey()) return true;
        serveRequests(pc);
        presentScreen(pc);
        browser::waitForPageEvent();
    }
}

double WebHost::timeOfDay() { return browser::localTimeOfDay(); }

void WebHost::writeError(std::string_view line) { browser::consoleError(line); }

void WebHost::presentScreen(const EmulatedPc& pc) {
    const Size area = browser::monitorArea();
    const bool changed = watch_.changed(pc.adapter());
    if (!changed && area == area_) return;
    if (changed) renderScreen(pc.adapter(), picture_);
    area_ = area;
    // The canvas is the window: the same sharp scale as the desktop's.
    SharpScale scale = sharpScale({picture_.width, picture_.height}, area);
    const Rect at = scale.target;
    if (at.width <= 0 || at.height <= 0) return;
    scale.target.x = scale.target.y = 0;
    shown_.resize(static_cast<std::size_t>(at.width) * at.height);
    resampler_.scale({picture_.pixels.data(), picture_.width, picture_.height}, scale, {shown_.data(), at.width});
    browser::present(shown_.data(), at, area);
}

void WebHost::serveRequests(const EmulatedPc& pc) {
    for (;;) {
        switch (browser::takeRequest()) {
        case browser::Request::none:
            return;
        case browser::Request::screenshot: {
            RgbaImage raw;
            renderScreen(pc.adapter(), raw);
            browser::offerScreenshot(raw.pixels.data(), raw.width, raw.height);
            break;
        }
        case browser::Request::trace:
            browser::offerTrace(trace_.text);
            break;
        }
    }
}

void WebHost::takeTypedKeys(EmulatedPc& pc) {
    // A full buffer drops the key, as the PC's does.
    while (const std::optional<Key> key = browser::takeKey()) pc.typeKey(*key);
}

int runOnPage(const Program& program) {
    WebHost host;
    EmulatedPc pc(host);
    trace::TraceRecorder recorder(pc, pc, host.trace(), "the page's trace");
    const int status = runProgram(pc, recorder, recorder, program,
                                  [&](const PcFault& fault) { recorder.noteFatal(fault.message); });
    recorder.noteExit(status);
    host.presentScreen(pc);  // the screen as the program left it
    browser::announceEnd(status);
    while (!browser::takeRestart()) {
        host.serveRequests(pc);
        host.presentScreen(pc);  // at the canvas's new size, if it has one
        browser::waitForPageEvent();
    }
    return status;
}

void keepRunningOnPage(const Program& program) {
    for (;;) runOnPage(program);
}

}  // namespace vantimor
