// Work space of the flood and tile fills: taken once when a mode is entered,
// so that no fill allocates and none can grow without bound.
#pragma once

#include <cstdint>
#include <vector>

namespace vantimor {

// A run of one row that belongs to the area being filled.
struct FillSpan {
    std::int16_t y, xLeft, xRight;
    // +1: found below its parent run and queued, -1: above; 0: followed on
    // from the run before, its neighbours all looked at.
    std::int16_t direction;
    // Queued: the parent run, the part of the row beyond that is known.
    // Followed: its pixels left to check once the search is over. None if
    // from > to.
    std::int16_t from, to;
};

struct FillWork {
    // Every span of the area: those followed from the front, those queued
    // from the back; its size is the capacity.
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
