// The page's canvas as the PC's monitor, for every program the page runs
// (the demo, a watched trace): the screen drawn where it changed in the look
// in force, the screenshot, the next look.
#pragma once

#include <cstdint>
#include <vector>

#include "hosts/render.h"
#include "monitor/layout.h"
#include "monitor/look.h"
#include "platform/pc.h"

namespace vantimor {

class PageMonitor {
public:
    // In the look the page asks for (its address's ?scaling=, or the last
    // one chosen); another word is refused, said on the page, and sharp shown.
    PageMonitor();

    // Shows what the monitor shows now, where it differs from what the canvas
    // has or the canvas has a new size.
    void present(const EmulatedPc& pc);
    // Draws what it showed last again, at the canvas's new size if it has one.
    void redraw() { draw({}, false); }
    // The mode's picture, and the monitor in the look in force at the fixed size.
    void offerScreenshot(const EmulatedPc& pc);
    void nextLook();

    // The monitor picture that the screenshot offers beside the mode's: 1600 x 1200.
    static constexpr int screenshotHeight = 1200;

private:
    void draw(Area part, bool newSize);

    ScreenPicture<RgbaImage> screen_;    // what the canvas holds, at the mode's resolution
    Size area_;                          // the canvas's size when last shown
    MonitorLook look_{Scaling::sharp, PixelOrder::rgba};  // the canvas's bytes are R G B A
    bool lookChanged_ = false;           // the canvas is drawn whole next
    std::vector<std::uint32_t> scaled_;  // the picture as the canvas shows it
};

}  // namespace vantimor
