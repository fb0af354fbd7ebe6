// What the animation keeps for one stay in a display mode and for one frame.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "animation/outline.h"

namespace vantimor {

// One cube corner of this frame: turned (view space) and projected (world units).
struct CornerView {
    float rx = 0.0f, ry = 0.0f, rz = 0.0f;
    float sx = 0.0f, sy = 0.0f;
};
using VertexFrame = std::array<CornerView, 8>;

// Face numbers, farthest face first.
using DrawOrder = std::array<std::int16_t, 6>;

struct Vector3 {
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

// The facing test's intermediate values for a face.
struct FaceGeometry {
    Vector3 edge1, edge2;
    Vector3 faceNormal;  // nx, ny, nz
};

struct VisibleFace {
    std::int16_t face;  // its index in CubeFaces
    std::int16_t shadeLevel;
};

// The faces turned towards the viewer, in DrawOrder, each with its shade level.
struct VisibleFaces {
    std::array<VisibleFace, 6> faces{};
    std::size_t count = 0;

    const VisibleFace* begin() const { return faces.data(); }
    const VisibleFace* end() const { return faces.data() + count; }
    bool empty() const { return count == 0; }
};

// World-coordinate box of the corners drawn since the last erase. minX 0.0
// asks for a whole-page clear.
struct DirtyBox {
    float minX = 0.0f, maxX = 0.0f, minY = 0.0f, maxY = 0.0f;
};

struct AnimationState {
    double startTime = 0.0;
    std::int16_t drawPage = 0;
    std::int16_t lastZoom = 0;  // zoom of the current world window; 0: none yet
    float halfHeight = 0.0f;
    double frameTime = 0.0;
    float pitchAngle = 0.0f;
    float yawAngle = 0.0f;
    VertexFrame vertexFrame{};
    // The angles vertexFrame was turned to, if any. The clock moves 18.2
    // times a second and the frames come 60 or 70 times, so most frames
    // turn the cube as the one before did.
    bool turned = false;
    float turnedPitch = 0.0f, turnedYaw = 0.0f;
    // Both made from vertexFrame as it is.
    DrawOrder drawOrder{};
    VisibleFaces visibleFaces{};
    DirtyBox dirtyBox{};
    PageGeometry page;  // the page's size and the view window, as the display has them
    OutlineWork outlineWork;
};

}  // namespace vantimor
