// The display services of the PC colour display, as the program sees them.
#pragma once

#include <cstdint>
#include <string>

namespace vantimor {

// Texts, keys and fill tiles are counted byte strings; tiles hold zero bytes.
using Text = std::string;

// A number handed to the platform. The program passes 16-bit integers and
// singles; both widen to double exactly, and the flag keeps them apart so that
// a trace can show which was passed.
struct Number {
    double value = 0.0;
    bool integer = false;

    constexpr Number(int v) : value(v), integer(true) {}
    constexpr Number(float v) : value(v), integer(false) {}
    static constexpr Number real(double v) { Number n(0); n.value = v; n.integer = false; return n; }
    static constexpr Number whole(double v) { Number n(0); n.value = v; n.integer = true; return n; }
};

class Display {
public:
    virtual ~Display() = default;

    virtual void setDisplayMode(int mode) = 0;
    virtual void setPages(int activePage, int visiblePage) = 0;
    virtual void clearScreen() = 0;
    virtual void setPaletteEntry(int attribute, std::int32_t colour) = 0;
    virtual void setWorldWindow(Number x1, Number y1, Number x2, Number y2) = 0;
    virtual void setPixel(Number x, Number y, int colour) = 0;
    virtual int readPixel(Number x, Number y) = 0;
    virtual void drawLine(Number x1, Number y1, Number x2, Number y2, int colour) = 0;
    virtual void drawLineTo(Number x, Number y, int colour) = 0;
    virtual void fillBox(Number x1, Number y1, Number x2, Number y2, int colour) = 0;
    virtual void floodFill(Number x, Number y, int colour, int border) = 0;
    virtual void tileFill(Number x, Number y, const Text& tile, int border) = 0;
    virtual void waitVerticalRetrace() = 0;
};

}  // namespace vantimor
