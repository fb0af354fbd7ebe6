#include "animation/drawing.h"

#include <array>

namespace vantimor {

namespace {

using Extended = long double;

// Below this level a face is too dim to be filled.
constexpr std::int16_t lowestFilledLevel = 4;
// From this level on, a dithered face keeps coloured edges.
constexpr std::int16_t lowestColouredEdgeLevel = 24;

struct FaceCorners {
    std::array<float, 4> x{}, y{};
};

FaceCorners cornersOf(const CubeFace& face, const VertexFrame& frame) {
    FaceCorners c;
    for (std::size_t i = 0; i < 4; ++i) {
        const CornerView& v = frame[static_cast<std::size_t>(face[i])];
        c.x[i] = v.sx;
        c.y[i] = v.sy;
    }
    return c;
}

void growDirtyBox(DirtyBox& box, const FaceCorners& c) {
    for (const float x : c.x)
        if (x < box.minX) box.minX = x;
    for (const float x : c.x)
        if (x > box.maxX) box.maxX = x;
    for (const float y : c.y)
        if (y < box.minY) box.minY = y;
    for (const float y : c.y)
        if (y > box.maxY) box.maxY = y;
}

void drawOutline(Display& display, const FaceCorners& c, int colour) {
    display.drawLine(c.x[0], c.y[0], c.x[1], c.y[1], colour);
    display.drawLineTo(c.x[2], c.y[2], colour);
    display.drawLineTo(c.x[3], c.y[3], colour);
    display.drawLineTo(c.x[0], c.y[0], colour);
}

float centreOf(const std::array<float, 4>& v) {
    return static_cast<float>((((static_cast<Extended>(v[0]) + v[1]) + v[2]) + v[3]) / 4.0L);
}

// A face seen nearly edge-on is a sliver a pixel or two wide, and the mean of
// its corners can fall outside it: a fill from there would run over the
// screen. Such a face stays as its outline, which is all a sliver shows.
bool seedOutside(AnimationState& animation, const FaceCorners& c, float seedX, float seedY) {
    const OutlinePixels outline = outlinePixels(animation.page, c.x, c.y, seedX, seedY);
    return seedOutsideOutline(animation.page, outline, animation.outlineWork);
}

// The point (-2, -2) lies inside the view at every zoom and outside the
// cube's picture at every angle, so it stays 0 unless a fill escaped.
void guardAgainstLeak(Platform& platform, const AnimationState& animation, std::int16_t shadeLevel) {
    if (platform.display.readPixel(-2, -2) == 0) return;
    platform.console.printNumber(animation.pitchAngle);
    platform.console.printNumberLine(static_cast<int>(shadeLevel));
    platform.console.endProgram(Outcome::faultFound);
}

}  // namespace

std::int16_t faceColorFor(std::int16_t colorCount, int face) {
    if (colorCount == 4) return static_cast<std::int16_t>(((face / 2) % 3) + 1);
    return static_cast<std::int16_t>(face + 9);
}

void erasePicture(Display& display, bool paged, AnimationState& animation) {
    DirtyBox& box = animation.dirtyBox;
    if (box.minX == 0.0f || paged)
        display.clearScreen();
    else
        display.fillBox(box.minX, box.minY, box.maxX, box.maxY, 0);
    box = DirtyBox{};
}

void drawFace(Platform& platform, ProgramState& state, int face, std::int16_t shadeLevel) {
    const ModeInfo& mode = state.mode;
    const std::int16_t fillMode = state.settings.fillMode;
    AnimationState& animation = state.animation;
    const FaceCorners c = cornersOf(state.tables.cubeFaces[static_cast<std::size_t>(face)], animation.vertexFrame);
    if (!mode.paged) growDirtyBox(animation.dirtyBox, c);
    const std::int16_t faceColor = faceColorFor(mode.colorCount, face);
    drawOutline(platform.display, c, fillMode == 0 ? faceColor : mode.maxColor);
    const float seedX = centreOf(c.x);
    const float seedY = centreOf(c.y);
    if (fillMode != 0 && shadeLevel >= lowestFilledLevel && !seedOutside(animation, c, seedX, seedY)) {
        if (fillMode == 2)
            platform.display.tileFill(seedX, seedY,
                                      state.tileTable[static_cast<std::size_t>(shadeLevel)][static_cast<std::size_t>(face)],
                                      mode.maxColor);
        else
            platform.display.floodFill(seedX, seedY, faceColor, mode.maxColor);
        guardAgainstLeak(platform, animation, shadeLevel);
    }
    if (fillMode == 2) {
        const int edgeColor = shadeLevel < lowestColouredEdgeLevel ? 0 : (faceColor & 7);
        drawOutline(platform.display, c, edgeColor);
    }
}

void presentFrame(Display& display, bool paged, AnimationState& animation) {
    if (paged) {
        animation.drawPage = static_cast<std::int16_t>(animation.drawPage ^ 1);
        display.setPages(animation.drawPage, animation.drawPage ^ 1);
    }
}

}  // namespace vantimor
