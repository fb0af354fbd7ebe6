#include "platform/render.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/font.h"
#include "platform/graphics.h"
#include "platform/modes.h"

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "pixels are stored as little-endian words");

namespace vantimor {

namespace {

static_assert(textModeSpec.width == textModeSpec.textColumns * textCellWidth &&
                  textModeSpec.height == textModeSpec.textRows * textCellHeight,
              "the text screen is its cells");

// The standard 16 colours of the text mode, 0xRRGGBB.
constexpr std::array<std::uint32_t, 16> standardColours = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

void putRgb(std::uint8_t* at, std::uint32_t rgb) {
    at[0] = static_cast<std::uint8_t>(rgb >> 16);
    at[1] = static_cast<std::uint8_t>(rgb >> 8);
    at[2] = static_cast<std::uint8_t>(rgb);
}

// The three bytes of a colour as they lie in memory, in the low bytes.
std::uint64_t rgbBytes(std::uint32_t rgb) {
    return (rgb >> 16 & 0xFF) | (rgb >> 8 & 0xFF) << 8 | std::uint64_t{rgb & 0xFF} << 16;
}

void renderGraphics(const Adapter& a, RgbImage& out) {
    const std::size_t count = static_cast<std::size_t>(out.width) * out.height;
    if (a.pixels.size() < count * (a.visiblePage + 1)) {  // no video memory: black
        std::fill(out.rgb.begin(), out.rgb.end(), std::uint8_t{0});
        return;
    }
    std::array<std::uint32_t, 16> colours{};
    for (int i = 0; i < 16; ++i) colours[i] = graphics::attributeRgb(a, i);
    // Two pixels at a time: their six bytes from a table of every pair, in one
    // 8-byte store whose last two bytes the next pair overwrites.
    std::array<std::uint64_t, 256> pairs{};
    for (std::size_t i = 0; i < pairs.size(); ++i) pairs[i] = rgbBytes(colours[i & 15]) | rgbBytes(colours[i >> 4]) << 24;
    const std::uint8_t* page = pagePixels(a, a.visiblePage);
    std::uint8_t* to = out.rgb.data();
    std::size_t i = 0;
    for (; i + 3 <= count; i += 2) {
        const std::uint64_t six = pairs[(page[i] & 15) | (page[i + 1] & 15) << 4];
        std::memcpy(to + 3 * i, &six, sizeof six);
    }
    for (; i < count; ++i) putRgb(to + 3 * i, colours[page[i] & 15]);
}

// Nine-dot cells; the blink bit of the attribute is not shown.
void renderText(const Adapter& a, RgbImage& out) {
    const int columns = a.spec->textColumns;
    for (int row = 0; row < a.spec->textRows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const TextCell& cell = a.cells[static_cast<std::size_t>(row) * columns + column];
            const std::uint32_t fg = standardColours[cell.attribute & 15];
            const std::uint32_t bg = standardColours[(cell.attribute >> 4) & 7];
            const std::uint16_t* rows = textGlyph(cell.character);
            for (int r = 0; r < textCellHeight; ++r) {
                const std::size_t y = static_cast<std::size_t>(row) * textCellHeight + r;
                std::uint8_t* line = &out.rgb[3 * (y * out.width + static_cast<std::size_t>(column) * textCellWidth)];
                for (int dot = 0; dot < textCellWidth; ++dot)
                    putRgb(line + 3 * dot, (rows[r] >> (textCellWidth - 1 - dot)) & 1 ? fg : bg);
            }
        }
    }
}

}  // namespace

void renderScreen(const Adapter& a, RgbImage& out) {
    out.width = a.spec->width;
    out.height = a.spec->height;
    out.rgb.resize(static_cast<std::size_t>(out.width) * out.height * 3);  // every byte is written below
    if (a.spec->graphics) renderGraphics(a, out);
    else renderText(a, out);
}

}  // namespace vantimor
