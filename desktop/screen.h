// What the emulated monitor shows, as 32-bit pixels 0xFFRRGGBB at the mode's
// own resolution, and whether that changed since the last look. No SDL here.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/adapter.h"
#include "platform/render.h"

namespace vantimor::desktop {

struct ScreenPicture {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;  // 0xFFRRGGBB, row after row
};

// Looks at the adapter's visible screen. The comparison is of the video
// memory the monitor shows and of the colours it is shown in, so a picture
// that was erased and drawn again the same costs no conversion.
class ScreenWatch {
public:
    // Updates `picture` and returns true when the screen differs from the one
    // last seen (or nothing was seen yet).
    bool look(const Adapter& adapter, ScreenPicture& picture);

private:
    bool sameAsLast(const Adapter& adapter, const std::array<std::uint32_t, 16>& colours) const;
    void remember(const Adapter& adapter, const std::array<std::uint32_t, 16>& colours);

    const ModeSpec* spec_ = nullptr;
    std::array<std::uint32_t, 16> colours_{};
    std::vector<std::uint8_t> memory_;  // the visible page's bytes, or the text cells
    RgbImage rgb_;                      // the text screen as rendered
};

}  // namespace vantimor::desktop
