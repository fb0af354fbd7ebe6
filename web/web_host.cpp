#include "web/web_host.h"

#include <algorithm>
#include <cstring>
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
    browser::noteRetrace();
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

namespace {

// The rectangle of pixels in which two pictures of one size differ; empty
// where they are the same.
Rect changedArea(const RgbaImage& before, const RgbaImage& now) {
    int left = now.width, right = -1, top = -1, bottom = -1;
    for (int y = 0; y < now.height; ++y) {
        const std::uint32_t* a = before.pixels.data() + static_cast<std::size_t>(y) * now.width;
        const std::uint32_t* b = now.pixels.data() + static_cast<std::size_t>(y) * now.width;
        if (std::memcmp(a, b, sizeof *a * now.width) == 0) continue;
        int first = 0, last = now.width - 1;
        while (a[first] == b[first]) ++first;
        while (a[last] == b[last]) --last;
        left = std::min(left, first);
        right = std::max(right, last);
        if (top < 0) top = y;
        bottom = y;
    }
    if (top < 0) return {};
    return {left, top, right - left + 1, bottom - top + 1};
}

}  // namespace

void WebHost::presentScreen(const EmulatedPc& pc) {
    const Size area = browser::monitorArea();
    const bool newArea = area != area_;
    if (!watch_.changed(pc.adapter()) && !newArea) return;
    std::swap(picture_, shown_);  // the one on the canvas, to compare with
    renderScreen(pc.adapter(), picture_);
    const Size size{picture_.width, picture_.height};
    const bool whole = newArea || size != Size{shown_.width, shown_.height};
    area_ = area;
    // The canvas is the window: the same sharp scale as the desktop's.
    SharpScale scale = sharpScale(size, area);
    const Rect at = scale.target;
    if (at.width <= 0 || at.height <= 0) return;
    const Rect changed = whole ? Rect{0, 0, at.width, at.height} : scaledReach(size, scale, changedArea(shown_, picture_));
    if (changed.width == 0) return;  // other bytes, the same pixels
    scale.target.x = scale.target.y = 0;
    scaled_.resize(static_cast<std::size_t>(at.width) * at.height);
    resampler_.scaleRows({picture_.pixels.data(), picture_.width, picture_.height}, scale, {scaled_.data(), at.width},
                         changed.y, changed.height);
    browser::present(scaled_.data(), at, changed, area);
}

void WebHost::serveRequests(const EmulatedPc& pc, std::string_view ending) {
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
    trace::TraceRecorder recorder(pc, pc, host.trace(), "the page's trace");
    const int status = runProgram(pc, recorder, recorder, program,
                                  [&](const PcFault& fault) {
                                      recorder.noteFatal(fault.message);
                                      host.noteFault();
                                  });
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
