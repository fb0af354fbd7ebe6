#include "platform/render.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "platform/colours.h"
#include "platform/font.h"
#include "platform/graphics.h"
#include "platform/modes.h"

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "pixels are stored as little-endian words");

namespace vantimor {

namespace {

static_assert(textModeSpec.width == textModeSpec.textColumns * textCellWidth &&
                  textModeSpec.height == textModeSpec.textRows * textCellHeight,
              "the text screen is its cells");

using Colours = std::array<std::uint32_t, 16>;

// How a colour 0xRRGGBB lies in memory as a pixel of each picture, in the low
// bytes of a word.
struct RgbFormat {
    static constexpr std::size_t bytes = 3;
    static std::uint64_t pixel(std::uint32_t rgb) {
        return (rgb >> 16 & 0xFF) | (rgb >> 8 & 0xFF) << 8 | std::uint64_t{rgb & 0xFF} << 16;
    }
    static std::uint8_t* data(RgbImage& image) { return image.rgb.data(); }
    static void resize(RgbImage& image, std::size_t count) { image.rgb.resize(count * bytes); }
};

struct ArgbFormat {
    static constexpr std::size_t bytes = 4;
    static std::uint64_t pixel(std::uint32_t rgb) { return 0xFF000000u | rgb; }
    static std::uint8_t* data(ArgbImage& image) { return reinterpret_cast<std::uint8_t*>(image.pixels.data()); }
    static void resize(ArgbImage& image, std::size_t count) { image.pixels.resize(count); }
};

struct RgbaFormat {
    static constexpr std::size_t bytes = 4;
    static std::uint64_t pixel(std::uint32_t rgb) { return 0xFF000000u | RgbFormat::pixel(rgb); }
    static std::uint8_t* data(RgbaImage& image) { return reinterpret_cast<std::uint8_t*>(image.pixels.data()); }
    static void resize(RgbaImage& image, std::size_t count) { image.pixels.resize(count); }
};

template <class Format>
void put(std::uint8_t* at, std::uint32_t rgb) {
    const std::uint64_t p = Format::pixel(rgb);
    std::memcpy(at, &p, Format::bytes);
}

Colours shownColours(const Adapter& a) {
    Colours colours{};
    for (int i = 0; i < 16; ++i) colours[i] = graphics::attributeRgb(a, i);
    return colours;
}

// The visible page, or nothing when its video memory is missing.
std::span<const std::uint8_t> visiblePixels(const Adapter& a) {
    const std::size_t count = static_cast<std::size_t>(a.spec->width) * a.spec->height;
    if (a.pixels.size() < count * (a.visiblePage + 1)) return {};
    return {pagePixels(a, a.visiblePage), count};
}

template <class Format>
void renderGraphics(const Adapter& a, std::uint8_t* to, std::size_t count) {
    const std::span<const std::uint8_t> visible = visiblePixels(a);
    if (visible.empty()) {  // no video memory: black
        for (std::size_t i = 0; i < count; ++i) put<Format>(to + Format::bytes * i, 0);
        return;
    }
    const std::uint8_t* page = visible.data();
    const Colours colours = shownColours(a);
    // Two pixels at a time: their bytes from a table of every pair, in one
    // 8-byte store, whose bytes beyond the pair the next store overwrites.
    std::array<std::uint64_t, 256> pairs{};
    for (std::size_t i = 0; i < pairs.size(); ++i)
        pairs[i] = Format::pixel(colours[i & 15]) | Format::pixel(colours[i >> 4]) << (8 * Format::bytes);
    constexpr std::size_t touched = (8 + Format::bytes - 1) / Format::bytes;  // pixels a store reaches
    std::size_t i = 0;
    for (; i + touched <= count; i += 2) {
        const std::uint64_t two = pairs[(page[i] & 15) | (page[i + 1] & 15) << 4];
        std::memcpy(to + Format::bytes * i, &two, sizeof two);
    }
    for (; i < count; ++i) put<Format>(to + Format::bytes * i, colours[page[i] & 15]);
}

// Nine-dot cells; the blink bit of the attribute is not shown.
template <class Format>
void renderText(const Adapter& a, std::uint8_t* to, int width) {
    const int columns = a.spec->textColumns;
    for (int row = 0; row < a.spec->textRows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const TextCell& cell = a.cells[static_cast<std::size_t>(row) * columns + column];
            const std::uint32_t fg = standardColours[cell.attribute & 15];
            const std::uint32_t bg = standardColours[(cell.attribute >> 4) & 7];
            const std::uint16_t* rows = textGlyph(cell.character);
            for (int r = 0; r < textCellHeight; ++r) {
                const std::size_t y = static_cast<std::size_t>(row) * textCellHeight + r;
                std::uint8_t* line =
                    to + Format::bytes * (y * width + static_cast<std::size_t>(column) * textCellWidth);
                for (int dot = 0; dot < textCellWidth; ++dot)
                    put<Format>(line + Format::bytes * dot, (rows[r] >> (textCellWidth - 1 - dot)) & 1 ? fg : bg);
            }
        }
    }
}

template <class Format, class Image>
void render(const Adapter& a, Image& out) {
    out.width = a.spec->width;
    out.height = a.spec->height;
    const std::size_t count = static_cast<std::size_t>(out.width) * out.height;
    Format::resize(out, count);  // every pixel is written below
    if (a.spec->graphics) renderGraphics<Format>(a, Format::data(out), count);
    else renderText<Format>(a, Format::data(out), out.width);
}

// What the monitor shows is made of: the visible page's bytes, or the text cells.
std::span<const std::uint8_t> shownMemory(const Adapter& a) {
    if (a.spec->graphics) return visiblePixels(a);
    return {reinterpret_cast<const std::uint8_t*>(a.cells.data()), a.cells.size() * sizeof(TextCell)};
}

}  // namespace

void renderScreen(const Adapter& a, RgbImage& out) { render<RgbFormat>(a, out); }
void renderScreen(const Adapter& a, ArgbImage& out) { render<ArgbFormat>(a, out); }
void renderScreen(const Adapter& a, RgbaImage& out) { render<RgbaFormat>(a, out); }

bool ScreenWatch::changed(const Adapter& a) {
    const Colours colours = shownColours(a);
    const std::span<const std::uint8_t> memory = shownMemory(a);
    if (a.spec == spec_ && colours == colours_ && memory.size() == memory_.size() &&
        std::memcmp(memory.data(), memory_.data(), memory.size()) == 0)
        return false;
    spec_ = a.spec;
    colours_ = colours;
    memory_.assign(memory.begin(), memory.end());
    return true;
}

}  // namespace vantimor
