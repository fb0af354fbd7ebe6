/*
 * Each look gathers the sixteen colours and the video memory on view, and compares both, along
 * with the mode, to the copy kept from the last look. Only a difference replaces that copy and
 * rebuilds the picture: graphics bytes are mapped straight through the colours, while text is
 * rendered to RGB first and then repacked. Without a change the picture is left untouched, so the
 * caller has to keep it between looks.
 */
#include "desktop/screen.h"

#include <cstring>
#include <span>

#include "platform/graphics.h"

namespace vantimor::desktop {

namespace {

constexpr std::uint32_t opaque = 0xFF000000u;

std::array<std::uint32_t, 16> shownColours(const Adapter& a) {
    std::array<std::uint32_t, 16> colours{};
    for (int i = 0; i < 16; ++i) colours[i] = opaque | graphics::attributeRgb(a, i);
    return colours;
}

std::span<const std::uint8_t> shownMemory(const Adapter& a) {
    if (a.spec->graphics) {
        const std::size_t size = static_cast<std::size_t>(a.spec->width) * a.spec->height;
        // Page 1 of a 320x200 mode needs 2 * 64000 = 128000 bytes; with fewer, the span is empty.
        if (a.pixels.size() < size * static_cast<std::size_t>(a.visiblePage + 1)) return {};
        return {pagePixels(a, a.visiblePage), size};
    }
    return {reinterpret_cast<const std::uint8_t*>(a.cells.data()), a.cells.size() * sizeof(TextCell)};
}

void convertPage(const Adapter& a, const std::array<std::uint32_t, 16>& colours, ScreenPicture& out) {
    const std::span<const std::uint8_t> page = shownMemory(a);
    out.width = a.spec->width;
    out.height = a.spec->height;
    out.pixels.resize(page.size());
    std::uint32_t* to = out.pixels.data();
    // The mask keeps the index inside the table: 0x1F gives colour 15.
    for (const std::uint8_t index : page) *to++ = colours[index & 15];
}

void convertRgb(const RgbImage& image, ScreenPicture& out) {
    out.width = image.width;
    out.height = image.height;
    out.pixels.resize(static_cast<std::size_t>(image.width) * image.height);
    const std::uint8_t* from = image.rgb.data();
    for (std::uint32_t& pixel : out.pixels) {
        // Bytes 12 34 56 (hex) become 0xFF123456.
        pixel = opaque | std::uint32_t{from[0]} << 16 | std::uint32_t{from[1]} << 8 | from[2];
        from += 3;
    }
}

}  // namespace

bool ScreenWatch::sameAsLast(const Adapter& a, const std::array<std::uint32_t, 16>& colours) const {
    if (a.spec != spec_ || colours != colours_) return false;
    const std::span<const std::uint8_t> memory = shownMemory(a);
    // Sizes are compared first, so memcmp cannot read past the shorter buffer.
    return memory.size() == memory_.size() &&
           std::memcmp(memory.data(), memory_.data(), memory.size()) == 0;
}

void ScreenWatch::remember(const Adapter& a, const std::array<std::uint32_t, 16>& colours) {
    spec_ = a.spec;
    colours_ = colours;
    const std::span<const std::uint8_t> memory = shownMemory(a);
    memory_.assign(memory.begin(), memory.end());
}

bool ScreenWatch::look(const Adapter& a, ScreenPicture& picture) {
    const std::array<std::uint32_t, 16> colours = shownColours(a);
    if (sameAsLast(a, colours)) return false;
    remember(a, colours);
    if (a.spec->graphics) {
        convertPage(a, colours, picture);
    } else {
        renderScreen(a, rgb_);
        convertRgb(rgb_, picture);
    }
    return true;
}

}  // namespace vantimor::desktop
