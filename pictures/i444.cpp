#include "pictures/i444.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace vantimor::pictures {

namespace {

// Every sum fits 16 bits (the chroma's offset is 128.5 less a half, the
// half added after the shift), so the compiler can work on sixteen pixels a
// vector; AVX2 where the processor has it.
__attribute__((target_clones("avx2", "default"))) void rowToI444(const std::uint32_t* row, int width,
                                                                  std::uint8_t* luma, std::uint8_t* blue,
                                                                  std::uint8_t* red) {
    for (int x = 0; x < width; ++x) {
        const auto r = static_cast<std::uint16_t>(row[x] >> 16 & 0xFF);
        const auto g = static_cast<std::uint16_t>(row[x] >> 8 & 0xFF);
        const auto b = static_cast<std::uint16_t>(row[x] & 0xFF);
        const auto y = static_cast<std::uint16_t>(77 * r + 150 * g + 29 * b + 128);
        const auto cb = static_cast<std::uint16_t>(32640 - 43 * r - 85 * g + 128 * b);
        const auto cr = static_cast<std::uint16_t>(32640 + 128 * r - 107 * g - 21 * b);
        luma[x] = static_cast<std::uint8_t>(y >> 8);
        blue[x] = static_cast<std::uint8_t>(std::min(255, (cb >> 8) + 1));
        red[x] = static_cast<std::uint8_t>(std::min(255, (cr >> 8) + 1));
    }
}

}  // namespace

void toI444(const ArgbImage& picture, vpx_image_t& image) {
    for (int y = 0; y < picture.height; ++y)
        rowToI444(picture.pixels.data() + static_cast<std::size_t>(y) * picture.width, picture.width,
                  image.planes[VPX_PLANE_Y] + static_cast<std::ptrdiff_t>(y) * image.stride[VPX_PLANE_Y],
                  image.planes[VPX_PLANE_U] + static_cast<std::ptrdiff_t>(y) * image.stride[VPX_PLANE_U],
                  image.planes[VPX_PLANE_V] + static_cast<std::ptrdiff_t>(y) * image.stride[VPX_PLANE_V]);
}

}  // namespace vantimor::pictures
