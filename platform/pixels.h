// Where the display puts things, as pure functions: the pixel that a world
// point maps to and the pixels of a straight line. The drawing calls use
// exactly these, so a program can know which pixels a line it drew lit
// without reading them back.
#pragma once

#include <cstdint>

#include "platform/modes.h"

namespace vantimor {

struct WorldWindow {
    bool set = false;
    long double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
};

// A point in pixel units after the world mapping: whole numbers for sane
// input, and anything (huge, infinite, NaN) for hostile input.
struct PixelPoint {
    double x = 0, y = 0;
};

// The window that setWorldWindow sets from two corners (x1 != x2, y1 != y2).
WorldWindow worldWindowOf(double x1, double y1, double x2, double y2);

// The pixel of (x, y) on a page of width x height under the window: column
// R((x - xmin)(W - 1) / (xmax - xmin)), row likewise, R to nearest, ties to
// even; with no window, (x, y) rounded the same way.
PixelPoint worldToPixel(const WorldWindow& window, int width, int height, double x, double y);

namespace graphics {

struct PageView {
    std::uint8_t* pixels;
    int width, height;
};

// The pixels of the all-octant Bresenham loop
//     plot; e2 = 2 err; if e2 >= dy: err += dy, x += sx; if e2 <= dx: err += dx, y += sy
// from the first end to the second, both ends included, of which only those on
// the page are written, without walking the part that lies off it. Ends in
// pixel units, any values: huge, infinite, NaN (NaN draws nothing).
void rasterLine(PageView page, PixelPoint from, PixelPoint to, std::uint8_t colour);

}  // namespace graphics

}  // namespace vantimor
