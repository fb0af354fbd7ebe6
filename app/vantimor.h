// The demo program: the menu, the mode set-up and the turning cube. It ends
// only through the console's endProgram (or an error of the platform).
#pragma once

#include "platform/console.h"
#include "platform/display.h"

namespace vantimor {

void runVantimor(Display& display, Console& console);

}  // namespace vantimor
