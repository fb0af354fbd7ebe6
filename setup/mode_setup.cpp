#include "setup/mode_setup.h"

namespace vantimor {

namespace {

// The drawing colour 255 is reduced to the mode's top colour, so reading it
// back tells how many colours the mode has.
void probeColours(Display& display, ModeInfo& mode) {
    display.setPixel(0, 0, 255);
    const int top = display.readPixel(0, 0);
    mode.colorCount = static_cast<std::int16_t>(top + 1);
    mode.maxColor = static_cast<std::int16_t>(top);
}

// The page's size for judging outlines; the window comes with the first frame.
void prepareOutline(std::int16_t modeNumber, AnimationState& animation) {
    const ModeSpec* spec = findMode(modeNumber);  // found: the mode was just entered
    animation.page = PageGeometry{WorldWindow{}, spec ? spec->width : 0, spec ? spec->height : 0};
    prepareOutlineWork(animation.outlineWork, animation.page.width, animation.page.height);
}

}  // namespace

float aspectFactorFor(std::int16_t aspectSetting, std::int16_t displayLines) {
    switch (aspectSetting) {
        case 1: return static_cast<float>(480.0L / static_cast<long double>(displayLines));
        case 2: return static_cast<float>(4.0L / 3.0L);
        case 3: return static_cast<float>(16.0L / 9.0L);
        default: return 1.0f;
    }
}

void setUpMode(Platform& platform, ProgramState& state) {
    ModeInfo& mode = state.mode;
    AnimationState& animation = state.animation;
    platform.display.setDisplayMode(mode.modeNumber);
    prepareOutline(mode.modeNumber, animation);
    probeColours(platform.display, mode);
    mode.aspectFactor = aspectFactorFor(state.settings.aspectSetting, mode.displayLines);
    // Built before the clock is read, so the build never shows as rotation.
    state.tileTable = buildTileTable(state.tables.thresholdMatrix, mode.colorCount);
    animation.startTime = static_cast<double>(platform.console.secondsSinceMidnight());
    animation.drawPage = 0;
    // The 16-colour tiles paint unlit pixels in attribute 8: make it black.
    if (mode.colorCount >= 16) platform.display.setPaletteEntry(8, 0);
    if (mode.paged) platform.display.setPages(animation.drawPage, animation.drawPage ^ 1);
    animation.lastZoom = 0;
}

}  // namespace vantimor
