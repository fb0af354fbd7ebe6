// Drawing the visible faces and presenting the finished frame.
#pragma once

#include <cstdint>

#include "animation/animation_state.h"
#include "app/program_state.h"
#include "platform/display.h"

namespace vantimor {

// The colour of a face in the solid style: c(f) in the 4-colour mode, else 9 + f.
std::int16_t faceColorFor(std::int16_t colorCount, int face);

// Erases last frame's picture (the whole page, or the DirtyBox), then empties the box.
void erasePicture(Display& display, bool paged, AnimationState& animation);

// Outline, fill, fill-leak guard and the dithered style's second outline of
// one face. A fill that reached the probe point outside the cube ends the
// program as a found fault.
void drawFace(Platform& platform, ProgramState& state, int face, std::int16_t shadeLevel);

// Shows the page just drawn in the two-page modes.
void presentFrame(Display& display, bool paged, AnimationState& animation);

}  // namespace vantimor
