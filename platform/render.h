// What the monitor shows: the visible page (or the text screen) as RGB.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/adapter.h"

namespace vantimor {

struct RgbImage {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;  // 3 bytes a pixel, row after row
};

// At the mode's own resolution; the text screen at its cells' size (720 x 400).
void renderScreen(const Adapter& a, RgbImage& out);

}  // namespace vantimor
