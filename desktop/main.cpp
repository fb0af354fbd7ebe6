// vantimor: the demo in a desktop window.
#include <iostream>

#include "app/vantimor.h"
#include "desktop/host.h"
#include "desktop/options.h"

#ifndef VANTIMOR_VERSION
#define VANTIMOR_VERSION "unknown"
#endif

int main(int argc, char** argv) {
    if (const auto status = vantimor::desktop::readCommandLine(argc, argv, VANTIMOR_VERSION, std::cout, std::cerr))
        return *status;
    return vantimor::desktop::runDesktop(vantimor::runVantimor);
}
