// Reading the emulated screen back as characters, in the text mode and on a
// graphics page alike, so that one table of cases serves both.
#pragma once

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>

#include "platform/adapter.h"
#include "platform/font.h"
#include "platform/graphics.h"

namespace vantimor::testing {

inline int columnsOf(const Adapter& a) { return a.spec->textColumns; }
inline int rowsOf(const Adapter& a) { return a.spec->textRows; }

inline Adapter adapterIn(int mode) {
    Adapter a;
    graphics::enterMode(a, mode);
    return a;
}

// The character whose glyph the cell shows on a graphics page ('\x01' when
// none matches), and the colours of its inked pixels.
inline char graphicsCell(const Adapter& a, int page, int row, int column, std::set<int>* inks = nullptr) {
    const ModeSpec& spec = *a.spec;
    const std::uint8_t* pixels = pagePixels(a, page);
    std::uint8_t bits[16] = {};
    for (int r = 0; r < spec.cellHeight; ++r) {
        for (int b = 0; b < 8; ++b) {
            const std::size_t x = static_cast<std::size_t>(8) * (column - 1) + b;
            const std::size_t y = static_cast<std::size_t>(spec.cellHeight) * (row - 1) + r;
            const std::uint8_t p = pixels[y * spec.width + x];
            if (p != 0) {
                bits[r] |= static_cast<std::uint8_t>(0x80 >> b);
                if (inks) inks->insert(p);
            }
        }
    }
    for (int c = 32; c < 32 + 256; ++c) {
        const std::uint8_t* g = glyph(spec.cellHeight, static_cast<std::uint8_t>(c));
        if (std::equal(bits, bits + spec.cellHeight, g)) return static_cast<char>(c);
    }
    return '\x01';
}

// One row of the screen as text: the cells of the text mode, the active page
// of a graphics mode.
inline std::string readRow(const Adapter& a, int row) {
    std::string s;
    for (int column = 1; column <= columnsOf(a); ++column) {
        if (a.spec->graphics)
            s += graphicsCell(a, a.activePage, row, column);
        else
            s += static_cast<char>(a.cells[static_cast<std::size_t>(row - 1) * columnsOf(a) + column - 1].character);
    }
    return s;
}

}  // namespace vantimor::testing
