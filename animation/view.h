// The view window, the rotation angles from the clock, and the turned and
// projected cube corners.
#pragma once

#include <cstdint>

#include "animation/animation_state.h"
#include "app/scene.h"
#include "platform/console.h"
#include "platform/display.h"

namespace vantimor {

inline constexpr double pitchRate = 0.5;  // radians of pitch per second
inline constexpr float yawRatio = 0.77f;
inline constexpr long double zoomDivisor = 16.0L;
inline constexpr long double viewerDistance = 32.0L;

// Sets the world window again when zoom differs from the last one, and then
// empties the DirtyBox, which makes the next erase a whole-page clear.
void updateViewWindow(Display& display, std::int16_t zoom, float aspectFactor, AnimationState& animation);

// Reads the clock once: frameTime, pitchAngle and yawAngle.
void updateAngles(Console& console, AnimationState& animation);

// Turns every corner by yaw (about y) and then pitch (about x) and projects it
// towards the viewer at z = -32.
void transformVertices(const CubeVertices& vertices, float pitchAngle, float yawAngle, VertexFrame& frame);

// transformVertices to this frame's angles, unless vertexFrame is already
// turned to the very same ones; true when it was turned afresh.
bool turnCube(const CubeVertices& vertices, AnimationState& animation);

}  // namespace vantimor
