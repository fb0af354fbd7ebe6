#include "animation/view.h"

#include <cmath>
#include <cstring>

namespace vantimor {

namespace {

using Extended = long double;

struct TurnFactors {
    Extended cosYaw, sinYaw, cosPitch, sinPitch;
};

CornerView turnAndProject(const ModelPoint& p, const TurnFactors& t) {
    CornerView c;
    const float u = static_cast<float>(t.cosYaw * p.x + t.sinYaw * p.z);
    const float w = static_cast<float>((-static_cast<Extended>(p.x)) * t.sinYaw + t.cosYaw * p.z);
    c.rx = u;
    c.rz = static_cast<float>(t.sinPitch * p.y + t.cosPitch * w);
    c.ry = static_cast<float>(t.cosPitch * p.y - t.sinPitch * w);
    const float perspectiveFactor = static_cast<float>(viewerDistance / (static_cast<Extended>(c.rz) + viewerDistance));
    c.sx = static_cast<float>(static_cast<Extended>(c.rx) * perspectiveFactor);
    c.sy = static_cast<float>(static_cast<Extended>(c.ry) * perspectiveFactor);
    return c;
}

// Equal to the last bit, so that 0.0 and -0.0 are told apart.
bool sameAngle(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

void updateViewWindow(Display& display, std::int16_t zoom, float aspectFactor, AnimationState& animation) {
    if (zoom == animation.lastZoom) return;
    animation.lastZoom = zoom;
    animation.halfHeight = static_cast<float>(static_cast<Extended>(zoom) / zoomDivisor);
    const float halfHeight = animation.halfHeight;
    const float x1 = static_cast<float>(static_cast<Extended>(-halfHeight) * aspectFactor);
    const float y1 = -halfHeight;
    const float x2 = static_cast<float>(static_cast<Extended>(halfHeight) * aspectFactor);
    const float y2 = halfHeight;
    display.setWorldWindow(x1, y1, x2, y2);
    animation.page.window = worldWindowOf(x1, y1, x2, y2);
    animation.dirtyBox = DirtyBox{};
}

void updateAngles(Console& console, AnimationState& animation) {
    animation.frameTime = static_cast<double>(console.secondsSinceMidnight());
    animation.pitchAngle =
        static_cast<float>((static_cast<Extended>(animation.frameTime) - animation.startTime) * pitchRate);
    animation.yawAngle = static_cast<float>(static_cast<Extended>(animation.pitchAngle) * yawRatio);
}

void transformVertices(const CubeVertices& vertices, float pitchAngle, float yawAngle, VertexFrame& frame) {
    // The same four values serve every corner of the frame.
    const TurnFactors t{cosl(static_cast<Extended>(yawAngle)), sinl(static_cast<Extended>(yawAngle)),
                        cosl(static_cast<Extended>(pitchAngle)), sinl(static_cast<Extended>(pitchAngle))};
    for (std::size_t k = 0; k < vertices.size(); ++k) frame[k] = turnAndProject(vertices[k], t);
}

bool turnCube(const CubeVertices& vertices, AnimationState& animation) {
    if (animation.turned && sameAngle(animation.turnedPitch, animation.pitchAngle) &&
        sameAngle(animation.turnedYaw, animation.yawAngle))
        return false;
    transformVertices(vertices, animation.pitchAngle, animation.yawAngle, animation.vertexFrame);
    animation.turned = true;
    animation.turnedPitch = animation.pitchAngle;
    animation.turnedYaw = animation.yawAngle;
    return true;
}

}  // namespace vantimor
