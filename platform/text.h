// Text on the emulated screen: the 80 x 25 text mode's cells, or glyphs drawn
// into the active page of a graphics mode at that page's text cursor.
#pragma once

#include <string>

#include "platform/adapter.h"
#include "platform/display.h"

namespace vantimor::text {

void setTextSize(Adapter& a, int columns, int rows);
void setTextColor(Adapter& a, int foreground, int background);
void moveCursor(Adapter& a, int row, int column);
// Writes the text at the cursor; begins a new line first when it does not fit
// on the rest of the row and the cursor is not in column 1. With lineEnd the
// cursor then goes to column 1 of the next row, scrolling at the bottom.
void print(Adapter& a, const Text& text, bool lineEnd);
// A line break alone (the cursor to column 1 of the next row).
void newLine(Adapter& a);
// The sign position, the digits, one blank: " 1.5 ", "-.25 ", " 1E-08 ", " 40 ".
std::string formatNumber(Number value);

}  // namespace vantimor::text
