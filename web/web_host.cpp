#include "web/web_host.h"

#include <optional>
#include <utility>

#include "web/browser.h"

namespace vantimor {

namespace {
// A session stopped at a retrace, or while the program waits for a key, in
// the lines that a stopped session's trace ends with (the window's, closed).
constexpr std::string_view stoppedAtRetrace = "{\"exit\":0}\n";
constexpr std::string_view stoppedAtKeyWait = "{\"op\":\"readKeyWait\"}\n{\"exit\":0}\n";
constexpr std::string_view stoppedAfterFault = "{\"exit\":1}\n";  // at the fault's report
}  // namespace

void WebHost::awaitRetrace(EmulatedPc& pc) {
    const double now = browser::nowMs();
    const double due = nextRetrace(schedule_, now, 1000.0 / pc.adapter().spec->refreshHz);
    browser::sleepMs(due - now);  // even when due now: the page must get its turn
    browser::noteRetrace(due);
    takeTypedKeys(pc);
    serveRequests(pc, stoppedAtRetrace);
    presentScreen(pc);
}

bool WebHost::awaitKey(EmulatedPc& pc) {
    for (;;) {
        takeTypedKeys(pc);
        if (pc.hasKey()) return true;
        serveRequests(pc, faulted_ ? stoppedAfterFault : stoppedAtKeyWait);
        presentScreen(pc);
        browser::waitForPageEvent();
    }
}

double WebHost::timeOfDay() { return browser::localTimeOfDay(); }

void WebHost::writeError(std::string_view line) { browser::consoleError(line); }

void WebHost::serveRequests(const EmulatedPc& pc, std::string_view ending) {
    for (;;) {
        switch (browser::takeRequest()) {
        case browser::Request::none:
            return;
        case browser::Request::screenshot:
            monitor_.offerScreenshot(pc);
            break;
        case browser::Request::look:
            monitor_.nextLook();
            break;
        case browser::Request::stop:  // the page watches a trace instead
            throw ProgramEnd{0};
        case browser::Request::pause:
        case browser::Request::play:
            break;
        case browser::Request::trace:
            trace_.flush();
            browser::offerTrace(ending);
            break;
        }
    }
}

namespace {
constexpr std::size_t traceBatch = 256 * 1024;
}

WebHost::PageTrace::PageTrace() { browser::beginTrace(); }

void WebHost::PageTrace::writeLine(std::string_view line) {
    (lines_ += line) += '\n';
    if (lines_.size() >= traceBatch) flush();
}

void WebHost::PageTrace::flush() {
    if (lines_.empty()) return;
    browser::appendTrace(lines_);
    lines_.clear();
}

void WebHost::takeTypedKeys(EmulatedPc& pc) {
    // A full buffer drops the key, as the PC's does.
    while (const std::optional<Key> key = browser::takeKey()) pc.typeKey(*key);
}

int runOnPage(const Program& program) {
    WebHost host;
    EmulatedPc pc(host);
    const Session session{.trace = {&host.trace(), "the page's trace", {}},
                          .onFatal = [&](const PcFault&) { host.noteFault(); }};
    const int status = runSession(pc, program, session);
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
