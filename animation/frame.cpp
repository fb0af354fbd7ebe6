#include "animation/frame.h"

#include "animation/drawing.h"
#include "animation/faces.h"
#include "animation/keys.h"
#include "animation/view.h"

namespace vantimor {

void runFrame(Platform& platform, ProgramState& state) {
    AnimationState& animation = state.animation;
    updateViewWindow(platform.display, state.settings.zoom, state.mode.aspectFactor, animation);
    updateAngles(platform.console, animation);  // the clock
    if (turnCube(state.tables.cubeVertices, animation)) {
        animation.drawOrder = sortFaces(state.tables.cubeFaces, animation.vertexFrame);
        animation.visibleFaces = visibleFaces(state.tables.cubeFaces, animation.vertexFrame, animation.drawOrder);
    }
    const VisibleFaces& faces = animation.visibleFaces;
    // The wait and the erase come at the first visible face, so a frame
    // without one waits for nothing and erases nothing.
    if (!faces.empty()) {
        platform.display.waitVerticalRetrace();
        erasePicture(platform.display, state.mode.paged, animation);
    }
    for (const VisibleFace& face : faces) drawFace(platform, state, face.face, face.shadeLevel);
    presentFrame(platform.display, state.mode.paged, animation);
    handleAnimationKey(platform.console, state);
}

}  // namespace vantimor
