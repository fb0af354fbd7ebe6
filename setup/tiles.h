// The dither tiles: one fill tile for each shade level and face, in the byte
// layout that the tile fill reads for the mode's colour count.
#pragma once

#include <array>
#include <cstdint>

#include "app/scene.h"
#include "platform/display.h"

namespace vantimor {

inline constexpr int shadeLevels = 64;
inline constexpr int faceCount = 6;

// Indexed [level][face]; tiles hold zero bytes, so they stay counted strings.
using TileTable = std::array<std::array<Text, faceCount>, shadeLevels>;

// Bit p is set when threshold (8 * row + p) is at most the level.
std::uint8_t rowMask(const ThresholdMatrix& thresholds, int row, int level);

// colorCount 16 (or more) gives the four-plane layout, 4 the 2-bit layout; any other
// count the one-bit layout of the two-colour modes.
TileTable buildTileTable(const ThresholdMatrix& thresholds, std::int16_t colorCount);

}  // namespace vantimor
