// Work space of the flood and tile fills: taken once when a mode is entered,
// so that no fill allocates and none can grow without bound.
#pragma once

#include <cstdint>
#include <vector>

namespace vantimor {

// A run of one row that belongs to the area being filled, and the run of the
// row it was found from (that part of the parent's row is known).
struct FillSpan {
    std::int16_t y, xLeft, xRight;
    std::int16_t direction;                // +1: found below its parent, -1: above
    std::int16_t parentLeft, parentRight;  // parentLeft > parentRight: no parent
};

struct FillWork {
    // Every span of the area, in the order found; its size is the capacity.
    std::vector<FillSpan> spans;
    // One bit a pixel of a page, rows of whole words: set while the pixel is
    // the first of a span found by the fill under way, clear between fills.
    std::vector<std::uint64_t> visited;
    int wordsPerRow = 0;
    // The tile fill's rows laid out across the page: row r holds pixel x of
    // tile row r at byte x, so a run is painted with one copy.
    std::vector<std::uint8_t> patternRows;
};

}  // namespace vantimor
