// The desktop host running a program that fails, for the window tests of the
// fatal error report: whole-screen fills in mode 12 until a key comes, then a
// display mode that the adapter lacks. The key, not a time, ends the fills,
// so that a test decides whether a close comes before the fault or after it,
// however slow the machine.
#include <cstdio>
#include <cstring>

#include "desktop/host.h"

namespace {

void fillThenFail(vantimor::Display& display, vantimor::Console& console) {
    display.setDisplayMode(12);
    for (int frame = 0; console.readKeyNow().empty(); ++frame) {
        display.waitVerticalRetrace();
        display.drawLine(0, 0, 639, 479, 15);  // the fill goes round the diagonal
        display.floodFill(600, 40, 1 + frame % 14, 15);
        display.floodFill(40, 440, 1 + (frame + 7) % 14, 15);
    }
    console.printLine("Asking for mode 5");
    display.setDisplayMode(5);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::puts("vantimor-faulting: for the window tests, the desktop host running a program that\n"
                  "fills the screen in mode 12 until a key comes and then fails with the fatal error report.");
        return 0;
    }
    if (argc > 1) {
        std::fputs("vantimor-faulting takes no arguments (see --help)\n", stderr);
        return 2;
    }
    return vantimor::desktop::runDesktop(fillThenFail);
}
