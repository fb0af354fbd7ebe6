#include <gtest/gtest.h>

#include <png.h>

#include <cstdint>
#include <vector>

#include "pictures/png.h"

namespace vantimor::pictures {
namespace {

struct Decoded {
    std::uint32_t format = 0;  // as the file holds it
    std::vector<std::uint8_t> rgb;
};

Decoded decoded(const std::vector<std::uint8_t>& bytes) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    EXPECT_NE(png_image_begin_read_from_memory(&png, bytes.data(), bytes.size()), 0) << png.message;
    Decoded out{png.format, {}};
    png.format = PNG_FORMAT_RGB;
    out.rgb.resize(PNG_IMAGE_SIZE(png));
    EXPECT_NE(png_image_finish_read(&png, nullptr, out.rgb.data(), 0, nullptr), 0) << png.message;
    return out;
}

// A picture of `colours` different colours (at most 1200, its pixels).
RgbImage withColours(int colours) {
    RgbImage image{40, 30, {}};
    for (int i = 0; i < image.width * image.height; ++i) {
        const int c = i % colours;
        image.rgb.insert(image.rgb.end(), {std::uint8_t(c & 0xFF), std::uint8_t(c >> 8), 99});
    }
    return image;
}

TEST(Png, EveryEffortKeepsEveryPixel) {
    struct Case {
        int colours;
        PngEffort effort;
        bool palette;
    };
    const Case cases[] = {
        {2, PngEffort::fast, false},  {4, PngEffort::small, true},   {16, PngEffort::small, true},
        {256, PngEffort::small, true}, {257, PngEffort::small, false}, {1200, PngEffort::small, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.colours);
        const RgbImage image = withColours(c.colours);
        std::vector<std::uint8_t> bytes;
        ASSERT_EQ(encodePng(image, bytes, c.effort), "");
        const Decoded back = decoded(bytes);
        EXPECT_EQ(back.rgb, image.rgb);
        EXPECT_EQ((back.format & PNG_FORMAT_FLAG_COLORMAP) != 0, c.palette);
    }
}

TEST(Png, SmallIsSmallerForFewColours) {
    const RgbImage image = withColours(4);
    std::vector<std::uint8_t> fast, small;
    ASSERT_EQ(encodePng(image, fast, PngEffort::fast), "");
    ASSERT_EQ(encodePng(image, small, PngEffort::small), "");
    EXPECT_LT(small.size(), fast.size());
}

TEST(Png, NoImageIsRefused) {
    std::vector<std::uint8_t> bytes;
    EXPECT_EQ(encodePng(RgbImage{0, 0, {}}, bytes, PngEffort::small), "no image");
    EXPECT_EQ(encodePng(RgbImage{2, 2, {1, 2, 3}}, bytes, PngEffort::small), "no image");
}

}  // namespace
}  // namespace vantimor::pictures
