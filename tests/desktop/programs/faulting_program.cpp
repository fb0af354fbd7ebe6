// The desktop host running a program that fails, for the window tests of the
// fatal error report: a couple of seconds of whole-screen fills in mode 12,
// then a display mode that the adapter lacks.
#include <cstdio>
#include <cstring>

#include "desktop/host.h"

namespace {

constexpr int fillFrames = 90;  // a second and a half at 59.94 Hz

void fillThenFail(vantimor::Display& display, vantimor::Console& console) {
    display.setDisplayMode(12);
    for (int frame = 0; frame < fillFrames; ++frame) {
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
                  "fills the screen in mode 12 for 1.5 s and then fails with the fatal error report.");
        return 0;
    }
    if (argc > 1) {
        std::fputs("vantimor-faulting takes no arguments (see --help)\n", stderr);
        return 2;
    }
    return vantimor::desktop::runDesktop(fillThenFail);
}
