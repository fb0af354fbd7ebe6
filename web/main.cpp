// vantimor in a web page: runs the demo, says when it has ended, and runs it
// again on a fresh PC when asked.
#include "web/browser.h"
#include "web/web_host.h"

int main() {
    for (;;) {
        const int status = vantimor::runVantimorOnPage();
        vantimor::browser::announceEnd(status);
        vantimor::browser::waitForRestart();
    }
}
