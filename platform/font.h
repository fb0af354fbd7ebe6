// The bitmap fonts of the character cells: 8 pixels wide, 8, 14 or 16 high,
// in the PC's character order. Made at build time from the system's console fonts.
#pragma once

#include <cstdint>

namespace vantimor {

// The glyph of a character: cellHeight bytes, one a row, bit 7 leftmost.
const std::uint8_t* glyph(int cellHeight, std::uint8_t character);

}  // namespace vantimor
