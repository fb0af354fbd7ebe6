// The display services of the PC colour display, as the program sees them.
#pragma once

#include <cstdint>
#include <string>

// The world mapping and the lines of the drawing calls, as pure functions.
#include "platform/pixels.h"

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

// The display calls, one a line: the result, the name, the parameters, their
// names, and the kinds of the arguments as a trace writes them (i integer,
// n number, t text, x tile in hexadecimal). Display is made from this list,
// and so is every other implementation of it (platform/calls.h).
#define VANTIMOR_DISPLAY_CALLS(X)                                                                        \
    X(void, setDisplayMode, (int mode), (mode), "i")                                                     \
    X(void, setPages, (int activePage, int visiblePage), (activePage, visiblePage), "ii")                \
    X(void, clearScreen, (), (), "")                                                                     \
    X(void, setPaletteEntry, (int attribute, std::int32_t colour), (attribute, colour), "ii")            \
    X(void, setWorldWindow, (Number x1, Number y1, Number x2, Number y2), (x1, y1, x2, y2), "nnnn")      \
    X(void, setPixel, (Number x, Number y, int colour), (x, y, colour), "nni")                           \
    X(int, readPixel, (Number x, Number y), (x, y), "nn")                                                \
    X(void, drawLine, (Number x1, Number y1, Number x2, Number y2, int colour), (x1, y1, x2, y2, colour), \
      "nnnni")                                                                                           \
    X(void, drawLineTo, (Number x, Number y, int colour), (x, y, colour), "nni")                         \
    X(void, fillBox, (Number x1, Number y1, Number x2, Number y2, int colour), (x1, y1, x2, y2, colour),  \
      "nnnni")                                                                                           \
    X(void, floodFill, (Number x, Number y, int colour, int border), (x, y, colour, border), "nnii")     \
    X(void, tileFill, (Number x, Number y, const Text& tile, int border), (x, y, tile, border), "nnxi")  \
    X(void, waitVerticalRetrace, (), (), "")

#define VANTIMOR_DECLARE_CALL(result, name, parameters, arguments, kinds) virtual result name parameters = 0;

class Display {
public:
    virtual ~Display() = default;
    VANTIMOR_DISPLAY_CALLS(VANTIMOR_DECLARE_CALL)
};

}  // namespace vantimor
