// Work space of the flood and tile fills: taken once when a mode is entered,
// so that no fill allocates and none can grow without bound.
#pragma once

#include <array>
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
    // The tiles laid out there, kept for the fills to come: slot s, rows
    // 8 s to 8 s + 7, holds a tile of up to 8 rows; a longer one takes the
    // slots from 0 on. A cube's face keeps its tile from frame to frame.
    struct LaidOutTile {
        int rows = 0;  // 0: none
        std::array<std::uint64_t, 8> row{};
    };
    std::array<LaidOutTile, 8> laidOut{};
    int laidOutWidth = 0;  // the pages' width they were laid out for
    int nextSlot = 0;
};

}  // namespace vantimor
