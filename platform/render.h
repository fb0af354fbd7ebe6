// What the monitor shows: the visible page (or the text screen) as pixels,
// the one way every host turns the PC's screen into a picture, and a cheap
// test of whether that changed.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/adapter.h"

namespace vantimor {

// 3 bytes a pixel, R G B, row after row: captures and the web page's canvas.
struct RgbImage {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;
};

// 32-bit pixels 0xFFRRGGBB, row after row: the window.
struct ArgbImage {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
};

// 32-bit pixels whose bytes are R G B A (0xFFBBGGRR), row after row: the web
// page's canvas takes them as they are.
struct RgbaImage {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
};

// At the mode's own resolution; the text screen at its cells' size (720 x 400).
void renderScreen(const Adapter& a, RgbImage& out);
void renderScreen(const Adapter& a, ArgbImage& out);
void renderScreen(const Adapter& a, RgbaImage& out);

// Whether the screen differs from the one last looked at. It compares the
// video memory that the monitor shows (the visible page's bytes, or the text
// cells) and the colours it is shown in, so a picture that was erased and
// drawn again the same costs no conversion.
class ScreenWatch {
public:
    // True when the screen differs from the one seen at the last call (or
    // nothing was seen yet); it is then the one seen.
    bool changed(const Adapter& a);

private:
    const ModeSpec* spec_ = nullptr;
    std::array<std::uint32_t, 16> colours_{};
    std::vector<std::uint8_t> memory_;
};

}  // namespace vantimor
