// vantimor: the demo in a desktop window.
#include <iostream>
#include <new>

#include "app/vantimor.h"
#include "desktop/host.h"
#include "desktop/options.h"

#ifndef VANTIMOR_VERSION
#define VANTIMOR_VERSION "unknown"
#endif

int main(int argc, char** argv) {
    try {
        const vantimor::desktop::CommandLine command =
            vantimor::desktop::readCommandLine(argc, argv, VANTIMOR_VERSION, std::cout, std::cerr);
        if (command.exitStatus) return *command.exitStatus;
        return vantimor::desktop::runDesktop(vantimor::runVantimor, command.window, command.trace);
    } catch (const std::bad_alloc&) {
        std::cerr << "vantimor: out of memory" << std::endl;
        return 1;
    }
}
