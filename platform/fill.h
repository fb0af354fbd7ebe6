// Work space of the flood and tile fills: taken once when a mode is entered,
// so that no fill allocates and none can grow without bound.
#pragma once

#include <cstdint>
#include <vector>

namespace vantimor {

struct FillSpan {
    std::int16_t y, xLeft, xRight;
};

struct FillWork {
    std::vector<std::uint8_t> visited;  // one flag a pixel of a page
    std::vector<FillSpan> spans;        // the pending spans, used as a stack
};

}  // namespace vantimor
