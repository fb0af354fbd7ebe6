// Painter's order of the faces, the facing test and the shade level.
#pragma once

#include <array>
#include <cstdint>

#include "animation/animation_state.h"
#include "app/scene.h"

namespace vantimor {

// Sum of rz over the face's four corners, added in corner order; larger is farther.
float depthSum(const CubeFace& face, const VertexFrame& frame);

// Farthest face first: an exchange sort from 0..5 on the depth sums; equal
// sums are never exchanged.
DrawOrder sortFaces(const CubeFaces& faces, const VertexFrame& frame);

// Computes the face's edges and normal into geometry; true when the normal
// points away from the viewer (nz > 0), i.e. the face is turned towards them.
bool faceVisible(const CubeFace& face, const VertexFrame& frame, FaceGeometry& geometry);

// 64 x cos(normal, +z) rounded half up, capped at 63; for a visible face.
std::int16_t computeShadeLevel(const FaceGeometry& geometry);

VisibleFaces visibleFaces(const CubeFaces& faces, const VertexFrame& frame, const DrawOrder& order);

}  // namespace vantimor
