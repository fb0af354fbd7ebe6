#include "web/watch_host.h"

#include <array>
#include <istream>
#include <streambuf>

#include "files/errors.h"
#include "web/browser.h"

namespace vantimor {

void WatchHost::awaitRetrace(EmulatedPc& pc) {
    const double time = clock_.retrace(pc.adapter().spec->refreshHz);
    waitFor(time, pc);
    present(pc);
    browser::watchRetraced(time);
}

bool WatchHost::awaitKey(EmulatedPc& pc) {
    present(pc);
    return false;
}

void WatchHost::writeError(std::string_view line) { browser::consoleError(line); }

void WatchHost::keyWaitAnswered(const EmulatedPc& pc) {
    serveRequests(pc, true);
    present(pc);  // the screen the user saw while the program waited
}

// What the screen holds now is shown only once its time has come: the canvas
// keeps the last picture meanwhile, drawn again at a new size or look.
void WatchHost::waitFor(double time, const EmulatedPc& pc) {
    for (;;) {
        serveRequests(pc, true);
        const double now = browser::nowMs();
        const double due = pace_.due(time, now);
        if (now >= due) return;
        monitor_.redraw();
        browser::waitUntilMs(due);
    }
}

void WatchHost::serveRequests(const EmulatedPc& pc, bool watching) {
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
        case browser::Request::pause:
            pace_.pause(browser::nowMs());
            break;
        case browser::Request::play:
            pace_.play(browser::nowMs());
            break;
        case browser::Request::stop:
            if (watching) throw WatchStopped{};
            break;
        case browser::Request::trace:  // the page keeps the trace it watches
            break;
        }
    }
}

namespace {

struct Unreadable {};

// The trace's bytes as the page hands them, a piece at a time: memory holds a
// piece and the line being read, whatever the trace's length.
class PageTraceBytes final : public std::streambuf {
    int_type underflow() override {
        const int read = browser::readTrace(piece_.data(), piece_.size());
        // Thrown here, it turns the stream bad: the trace "cannot be read".
        if (read < 0) throw Unreadable{};
        if (read == 0) return traits_type::eof();
        setg(piece_.data(), piece_.data(), piece_.data() + read);
        return traits_type::to_int_type(piece_[0]);
    }

    std::array<char, 1 << 16> piece_;
};

void watchTrace(const Program& program) {
    PageTraceBytes bytes;
    std::istream in(&bytes);
    trace::TraceSource source(in, true);  // a file or a download: it ends
    WatchHost host;
    EmulatedPc pc(host);
    trace::TraceCheck check(pc, host, source);
    try {
        if (source.peek().end()) throw LineError{0, "the trace is empty"};
        const int status = runProgram(pc, check, check, program);
        check.finish(status);
        host.present(pc);
        browser::watchEnded(status);
    } catch (const trace::RerunDifference& e) {
        host.present(pc);  // where it differs
        browser::watchDiffered(e.line, e.message);
    } catch (const LineError& e) {
        host.present(pc);
        browser::watchRefused(e.line, e.message);
    } catch (const WatchStopped&) {
        return;
    }
    // The screen as the session left it, until the page opens another trace.
    while (!browser::traceOpened()) {
        host.serveRequests(pc, false);
        host.present(pc);
        browser::waitForPageEvent();
    }
}

}  // namespace

void keepWatchingOnPage(const Program& program) {
    for (;;) {
        while (!browser::takeTrace()) browser::waitForPageEvent();
        watchTrace(program);
    }
}

}  // namespace vantimor
