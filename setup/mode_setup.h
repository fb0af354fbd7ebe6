// Entering the chosen display mode and preparing the animation's start.
#pragma once

#include <cstdint>

#include "app/program_state.h"

namespace vantimor {

// Horizontal widening of the view for an aspect setting: 1, 480 / lines,
// 4/3 or 16/9, each rounded once to single.
float aspectFactorFor(std::int16_t aspectSetting, std::int16_t displayLines);

// Enters mode.modeNumber, probes its colours, derives the aspect factor,
// builds the tiles, takes the clock reference and sets up pages and palette.
void setUpMode(Platform& platform, ProgramState& state);

}  // namespace vantimor
