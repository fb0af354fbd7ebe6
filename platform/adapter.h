// The state of the emulated display adapter: what is in video memory and how
// it is shown. Plain data; graphics.h and text.h hold the operations on it.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/fill.h"
#include "platform/modes.h"
#include "platform/pixels.h"

namespace vantimor {

struct TextCell {
    std::uint8_t character = ' ';
    std::uint8_t attribute = 0x07;  // background << 4 | foreground
};

struct TextCursor {
    int row = 1;     // counted from 1
    int column = 1;  // counted from 1; columns + 1 means "the row is full"
};

inline constexpr int maxPages = 2;

struct Adapter {
    const ModeSpec* spec = &textModeSpec;

    // Graphics modes: one colour index a pixel, page after page.
    std::vector<std::uint8_t> pixels;
    // Text mode: the cells of the screen, row after row.
    std::vector<TextCell> cells = std::vector<TextCell>(80 * 25);

    std::array<std::int32_t, 16> palette{};  // colour value of each attribute
    int activePage = 0;
    int visiblePage = 0;
    WorldWindow window;
    PixelPoint lastPoint;

    std::array<TextCursor, maxPages> cursors{};  // one text cursor a page
    int textForeground = 7;
    int textBackground = 0;

    FillWork fill;  // the fills' work space, taken once per mode entry
};

inline std::uint8_t* pagePixels(Adapter& a, int page) {
    return a.pixels.data() + static_cast<std::size_t>(page) * a.spec->width * a.spec->height;
}
inline const std::uint8_t* pagePixels(const Adapter& a, int page) {
    return a.pixels.data() + static_cast<std::size_t>(page) * a.spec->width * a.spec->height;
}

}  // namespace vantimor
