// One frame of the turning cube, from the clock to the key read after it.
#pragma once

#include "app/program_state.h"

namespace vantimor {

void runFrame(Platform& platform, ProgramState& state);

}  // namespace vantimor
