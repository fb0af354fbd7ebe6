// The bitmap fonts of the character cells, in the PC's character order, made
// at build time from the PC's own pixel fonts.
#pragma once

#include <cstdint>

namespace vantimor {

// A graphics mode's glyph of a character: 8 pixels wide, cellHeight (8, 14
// or 16) bytes, one a row, bit 7 leftmost.
const std::uint8_t* glyph(int cellHeight, std::uint8_t character);

// The text mode's cells: nine dots wide, as the VGA shows them.
inline constexpr int textCellWidth = 9, textCellHeight = 16;

// A character's glyph in the text mode: textCellHeight rows, bit 8 leftmost.
// The ninth column is blank but for the line-drawing characters 0xC0 to 0xDF,
// which repeat their eighth column into it so that their lines join.
const std::uint16_t* textGlyph(std::uint8_t character);

}  // namespace vantimor
