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
    presentScreen(pc);
}

bool WebHost::awaitKey(EmulatedPc& pc) {
    for (;;) {
        takeTypedKeys(pc);
        if (pc.hasKey()) return true;
        presentScreen(pc);
        browser::waitForKeyEvent();
    }
}

double WebHost::timeOfDay() { return browser::localTimeOfDay(); }

void WebHost::writeError(std::string_view line) { browser::consoleError(line); }

void WebHost::presentScreen(const EmulatedPc& pc) {
    if (!watch_.changed(pc.adapter())) return;
    renderScreen(pc.adapter(), picture_);
    browser::present(picture_.rgb.data(), picture_.width, picture_.height);
}

void WebHost::takeTypedKeys(EmulatedPc& pc) {
    // A full buffer drops the key, as the PC's does.
    while (const std::optional<Key> key = browser::takeKey()) pc.typeKey(*key);
}

int runOnPage(const Program& program) {
    WebHost host;
    EmulatedPc pc(host);
    const int status = runProgram(pc, pc, pc, program);
    host.presentScreen(pc);  // the screen as the program left it
    return status;
}

void keepRunningOnPage(const Program& program) {
    for (;;) {
        browser::announceEnd(runOnPage(program));
        browser::waitForRestart();
    }
}

}  // namespace vantimor
