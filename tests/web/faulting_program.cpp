// A page whose program fails at once, for the browser test of the fatal error
// report: it asks for a display mode that the adapter lacks.
#include "web/web_host.h"

namespace {

void failAtOnce(vantimor::Display& display, vantimor::Console& console) {
    console.printLine("Asking for mode 5");
    display.setDisplayMode(5);
}

}  // namespace

int main() { vantimor::keepRunningOnPage(failAtOnce); }
