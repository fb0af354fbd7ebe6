// Straight lines on one page: the pixels of the all-octant Bresenham loop
//     plot; e2 = 2 err; if e2 >= dy: err += dy, x += sx; if e2 <= dx: err += dx, y += sy
// from the first end to the second, both ends included, of which only those on
// the page are written, without walking the part that lies off it.
#pragma once

#include <cstdint>

#include "platform/adapter.h"

namespace vantimor::graphics {

struct PageView {
    std::uint8_t* pixels;
    int width, height;
};

// Ends in pixel units, any values: huge, infinite, NaN (NaN draws nothing).
void rasterLine(PageView page, PixelPoint from, PixelPoint to, std::uint8_t colour);

// Ends whose coordinates all lie within +-exactLimit are drawn in exact integer
// arithmetic; the others by following the real line across the page.
inline constexpr double exactLimit = 536870912.0;  // 2^29: keeps every product in 63 bits

// The two ways of rasterLine, open to the tests that hold them against each other.
void rasterExactLine(PageView page, std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1,
                     std::uint8_t colour);
void rasterRealLine(PageView page, long double x0, long double y0, long double x1, long double y1,
                    std::uint8_t colour);

}  // namespace vantimor::graphics
