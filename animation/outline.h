// Whether a face's fill would stay inside the outline just drawn, judged on
// the very pixels its four lines lit, as the display maps and draws them.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/display.h"

namespace vantimor {

// The page the animation draws on: its size and the view window in force.
struct PageGeometry {
    WorldWindow window;
    int width = 0, height = 0;
};

// Work space for the exact judgement, sized for a page at mode entry so
// that no frame allocates.
struct OutlineWork {
    std::vector<std::uint8_t> marks;    // a byte a pixel of the outline's box
    std::vector<std::int32_t> pending;  // pixels found and not yet looked at
};
void prepareOutlineWork(OutlineWork& work, int width, int height);

// The outline's corners and the fill's seed, in pixels.
struct OutlinePixels {
    std::array<PixelPoint, 4> corners;
    PixelPoint seed;
};
OutlinePixels outlinePixels(const PageGeometry& page, const std::array<float, 4>& x, const std::array<float, 4>& y,
                            float seedX, float seedY);

// True when the seed lies more than a pixel inside every edge of a
// non-degenerate outline: then the lines' pixels enclose it. Cheap, and
// decides the faces that are not seen nearly edge-on.
bool seedClearlyInside(const OutlinePixels& outline);

// True when the seed pixel is on the page, not lit by the outline's lines, and
// its 4-connected area of unlit pixels reaches the edge of the outline's box
// (clipped to the page): a fill from there would escape the outline. Exact,
// and costs a pass over the box.
bool seedEscapesOutline(const PageGeometry& page, const OutlinePixels& outline, OutlineWork& work);

// The two together: the cheap test first.
inline bool seedOutsideOutline(const PageGeometry& page, const OutlinePixels& outline, OutlineWork& work) {
    return !seedClearlyInside(outline) && seedEscapesOutline(page, outline, work);
}

}  // namespace vantimor
