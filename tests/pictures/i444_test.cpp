#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

#include "pictures/i444.h"

namespace vantimor::pictures {
namespace {

struct Samples {
    int y, cb, cr;
    friend bool operator==(const Samples&, const Samples&) = default;
};

// Full-range BT.601 as written down, in plain integers.
Samples expectedOf(std::uint32_t pixel) {
    const int r = static_cast<int>(pixel >> 16 & 0xFF), g = static_cast<int>(pixel >> 8 & 0xFF),
              b = static_cast<int>(pixel & 0xFF);
    return {(77 * r + 150 * g + 29 * b + 128) >> 8, std::min(255, (32896 - 43 * r - 85 * g + 128 * b) >> 8),
            std::min(255, (32896 + 128 * r - 107 * g - 21 * b) >> 8)};
}

struct Image {
    explicit Image(const ArgbImage& picture)
        : image(vpx_img_alloc(nullptr, VPX_IMG_FMT_I444, static_cast<unsigned>(picture.width),
                              static_cast<unsigned>(picture.height), 32)) {
        // Beyond the width the rows keep this.
        for (int plane = 0; plane < 3; ++plane)
            std::memset(image->planes[plane], 0xA5, static_cast<std::size_t>(image->stride[plane]) * image->d_h);
        toI444(picture, *image);
    }
    ~Image() { vpx_img_free(image); }
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;
    int at(int plane, int x, int y) const {
        return image->planes[plane][static_cast<std::ptrdiff_t>(y) * image->stride[plane] + x];
    }
    Samples samples(int x, int y) const { return {at(VPX_PLANE_Y, x, y), at(VPX_PLANE_U, x, y), at(VPX_PLANE_V, x, y)}; }
    vpx_image_t* image;
};

TEST(I444, KnownColours) {
    const struct {
        std::uint32_t pixel;
        Samples samples;
    } cases[] = {
        {0xFF000000, {0, 128, 128}},   {0xFFFFFFFF, {255, 128, 128}}, {0xFF808080, {128, 128, 128}},
        {0xFFFF0000, {77, 85, 255}},   {0xFF00FF00, {149, 43, 21}},    {0xFF0000FF, {29, 255, 107}},
        {0xFF0000AA, {19, 213, 114}},  {0xFFAA5500, {101, 71, 177}},    {0x00FFFFFF, {255, 128, 128}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pixel);
        const Image image(ArgbImage{1, 1, {c.pixel}});
        EXPECT_EQ(image.samples(0, 0), c.samples);
    }
}

// Every colour there is, as many times as a vector's lanes take them.
TEST(I444, EveryColour) {
    ArgbImage picture{4096, 4096, {}};
    picture.pixels.resize(std::size_t{1} << 24);
    for (std::uint32_t i = 0; i < picture.pixels.size(); ++i) picture.pixels[i] = 0xFF000000u | i;
    const Image image(picture);
    int wrong = 0;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            const std::uint32_t pixel = picture.pixels[static_cast<std::size_t>(y) * picture.width + x];
            if (image.samples(x, y) != expectedOf(pixel) && ++wrong <= 5) ADD_FAILURE() << std::hex << pixel;
        }
    EXPECT_EQ(wrong, 0);
}

// A width that fills no vector, on rows longer than it: every pixel, and
// nothing beyond the width.
TEST(I444, RowsOfAnOddWidth) {
    ArgbImage picture{37, 3, {}};
    for (int i = 0; i < picture.width * picture.height; ++i)
        picture.pixels.push_back(0xFF000000u | static_cast<std::uint32_t>(i) * 0x9E3779u);
    const Image image(picture);
    ASSERT_GT(image.image->stride[VPX_PLANE_Y], picture.width);
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x)
            EXPECT_EQ(image.samples(x, y), expectedOf(picture.pixels[static_cast<std::size_t>(y) * 37 + x]))
                << x << ", " << y;
        for (int plane = 0; plane < 3; ++plane)
            for (int x = picture.width; x < image.image->stride[plane]; ++x)
                EXPECT_EQ(image.at(plane, x, y), 0xA5) << "plane " << plane << " at " << x << ", " << y;
    }
}

}  // namespace
}  // namespace vantimor::pictures
