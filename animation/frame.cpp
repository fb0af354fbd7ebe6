#include "animation/frame.h"

#include "animation/drawing.h"
#include "animation/faces.h"
#include "animation/keys.h"
#include "animation/view.h"

namespace vantimor {

void runFrame(Platform& platform, ProgramState& state) {
    AnimationState& animation = state.animation;
    updateViewWindow(platform.display, state.settings.zoom, state.mode.aspectFactor, animation);
    updateAngles(platform.console, animation);
    transformVertices(state.tables.cubeVertices, animation.pitchAngle, animation.yawAngle, animation.vertexFrame);
    animation.drawOrder = sortFaces(state.tables.cubeFaces, animation.vertexFrame);
    walkFaces(platform, state);
    presentFrame(platform.display, state.mode.paged, animation);
    handleAnimationKey(platform.console, state);
}

}  // namespace vantimor
