// The graphics operations of the emulated adapter. Each raises PcFault
// (fault.h) where the PC adapter reports "Illegal function call" or
// "Out of memory"; nothing here trusts a coordinate.
#pragma once

#include <cstdint>

#include "platform/adapter.h"
#include "platform/display.h"

namespace vantimor::graphics {

// Any mode: video memory cleared, entry colours, no window, pages 0 and 0,
// last point at the centre, text cursors home, text colour reset.
void enterMode(Adapter& a, int mode);
void selectPages(Adapter& a, int activePage, int visiblePage);
// Graphics: the active page to colour 0 and the last point to the centre.
// Text: every cell blank in the current text colours. Both: the active page's
// text cursor to row 1, column 1.
void clearActivePage(Adapter& a);
void setPalette(Adapter& a, int attribute, std::int32_t colour);
void setWindow(Adapter& a, Number x1, Number y1, Number x2, Number y2);

int reduceColour(const ModeSpec& spec, int colour);
PixelPoint toPixel(const Adapter& a, Number x, Number y);

void plotPixel(Adapter& a, Number x, Number y, int colour);
int pixelAt(Adapter& a, Number x, Number y);  // -1 off screen
void drawLine(Adapter& a, Number x1, Number y1, Number x2, Number y2, int colour);
void drawLineTo(Adapter& a, Number x, Number y, int colour);
void fillBox(Adapter& a, Number x1, Number y1, Number x2, Number y2, int colour);
void floodFill(Adapter& a, Number x, Number y, int colour, int border);
void tileFill(Adapter& a, Number x, Number y, const Text& tile, int border);

// 0xRRGGBB of what an attribute shows in the current mode, from its palette entry.
std::uint32_t attributeRgb(const Adapter& a, int attribute);

}  // namespace vantimor::graphics
