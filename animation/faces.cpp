#include "animation/faces.h"

#include <cmath>

namespace vantimor {

namespace {

using Extended = long double;

constexpr std::int16_t topShadeLevel = 63;

float difference(float a, float b) { return static_cast<float>(static_cast<Extended>(a) - b); }

Vector3 edgeBetween(const CornerView& from, const CornerView& to) {
    return {difference(to.rx, from.rx), difference(to.ry, from.ry), difference(to.rz, from.rz)};
}

float crossTerm(float a, float b, float c, float d) {
    return static_cast<float>(static_cast<Extended>(a) * b - static_cast<Extended>(c) * d);
}

const CornerView& corner(const VertexFrame& frame, std::int16_t index) {
    return frame[static_cast<std::size_t>(index)];
}

}  // namespace

float depthSum(const CubeFace& face, const VertexFrame& frame) {
    return static_cast<float>(((static_cast<Extended>(corner(frame, face[0]).rz) + corner(frame, face[1]).rz) +
                               corner(frame, face[2]).rz) +
                              corner(frame, face[3]).rz);
}

DrawOrder sortFaces(const CubeFaces& faces, const VertexFrame& frame) {
    // The sums depend only on the frame, so each is taken once.
    std::array<float, 6> sums{};
    for (std::size_t f = 0; f < faces.size(); ++f) sums[f] = depthSum(faces[f], frame);
    DrawOrder order = {0, 1, 2, 3, 4, 5};
    for (std::size_t t = 0; t < 5; ++t)
        for (std::size_t j = t + 1; j < 6; ++j) {
            const float a = sums[static_cast<std::size_t>(order[t])];
            const float b = sums[static_cast<std::size_t>(order[j])];
            if (a < b) std::swap(order[t], order[j]);
        }
    return order;
}

bool faceVisible(const CubeFace& face, const VertexFrame& frame, FaceGeometry& geometry) {
    const CornerView& va = corner(frame, face[0]);
    const Vector3 e1 = edgeBetween(va, corner(frame, face[1]));
    const Vector3 e2 = edgeBetween(va, corner(frame, face[2]));
    geometry.edge1 = e1;
    geometry.edge2 = e2;
    geometry.faceNormal = {crossTerm(e1.y, e2.z, e1.z, e2.y), crossTerm(e1.z, e2.x, e1.x, e2.z),
                           crossTerm(e1.x, e2.y, e1.y, e2.x)};
    return geometry.faceNormal.z > 0.0f;
}

std::int16_t computeShadeLevel(const FaceGeometry& geometry) {
    const Vector3& n = geometry.faceNormal;
    const Extended length = sqrtl((static_cast<Extended>(n.x) * n.x + static_cast<Extended>(n.y) * n.y) +
                                  static_cast<Extended>(n.z) * n.z);
    const Extended s = n.z / length;
    const Extended v = s * 64.0L + 0.5L;
    const auto level = static_cast<std::int16_t>(floorl(v));
    return level > topShadeLevel ? topShadeLevel : level;
}

VisibleFaces visibleFaces(const CubeFaces& faces, const VertexFrame& frame, const DrawOrder& order) {
    VisibleFaces visible;
    for (const std::int16_t face : order) {
        FaceGeometry geometry;
        if (faceVisible(faces[static_cast<std::size_t>(face)], frame, geometry))
            visible.faces[visible.count++] = {face, computeShadeLevel(geometry)};
    }
    return visible;
}

}  // namespace vantimor
