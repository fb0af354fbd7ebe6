// Straight lines on one page: rasterLine (pixels.h) and its two ways.
#pragma once

#include <cstdint>

#include "platform/adapter.h"

namespace vantimor::graphics {

// Ends whose coordinates all lie within +-exactLimit are drawn in exact integer
// arithmetic; the others by following the real line across the page.
inline constexpr double exactLimit = 536870912.0;  // 2^29: keeps every product in 63 bits

// The two ways of rasterLine, open to the tests that hold them against each other.
void rasterExactLine(PageView page, std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1,
                     std::uint8_t colour);
void rasterRealLine(PageView page, long double x0, long double y0, long double x1, long double y1,
                    std::uint8_t colour);

}  // namespace vantimor::graphics
