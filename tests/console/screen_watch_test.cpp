#include <gtest/gtest.h>

#include "platform/graphics.h"
#include "platform/render.h"
#include "platform/text.h"

namespace vantimor {
namespace {

ArgbImage fromRgb(const Adapter& a) {
    RgbImage image;
    renderScreen(a, image);
    ArgbImage p;
    p.width = image.width;
    p.height = image.height;
    for (std::size_t i = 0; i + 2 < image.rgb.size(); i += 3)
        p.pixels.push_back(0xFF000000u | std::uint32_t{image.rgb[i]} << 16 | std::uint32_t{image.rgb[i + 1]} << 8 |
                           image.rgb[i + 2]);
    return p;
}

void drawSomething(Adapter& a) {
    const int top = a.spec->topColour;
    for (int c = 0; c <= top; ++c) graphics::fillBox(a, c * 8, 0, c * 8 + 7, 20, c);
    graphics::drawLine(a, 0, 0, a.spec->width - 1, a.spec->height - 1, top);
    text::print(a, "Ab", true);
}

// The web page's pixels: the same colours, bytes R G B A.
RgbaImage rgbaFromArgb(const ArgbImage& argb) {
    RgbaImage p{argb.width, argb.height, {}};
    for (const std::uint32_t c : argb.pixels)
        p.pixels.push_back((c & 0xFF00FF00u) | (c >> 16 & 0xFF) | (c & 0xFF) << 16);
    return p;
}

// The window's, the page's and the captures' pixels show the same in every mode.
TEST(RenderScreen, ArgbAndRgbaAsRgb) {
    for (const ModeSpec& spec : modeSpecs) {
        SCOPED_TRACE(testing::Message() << "mode " << spec.mode);
        Adapter a;
        graphics::enterMode(a, spec.mode);
        if (spec.graphics) {
            drawSomething(a);
            graphics::setPalette(a, 1, spec.paletteKind == PaletteKind::vga ? 0x2A0015 : 4);
        } else {
            text::setTextColor(a, 14, 1);
            text::print(a, "Menu text", true);
        }
        ArgbImage picture;
        renderScreen(a, picture);
        const ArgbImage want = fromRgb(a);
        EXPECT_EQ(picture.width, want.width);
        EXPECT_EQ(picture.height, want.height);
        EXPECT_TRUE(picture.pixels == want.pixels);
        RgbaImage canvas;
        renderScreen(a, canvas);
        const RgbaImage wantRgba = rgbaFromArgb(want);
        EXPECT_EQ(canvas.width, wantRgba.width);
        EXPECT_EQ(canvas.height, wantRgba.height);
        EXPECT_TRUE(canvas.pixels == wantRgba.pixels);
    }
}

TEST(ScreenWatch, Changes) {
    Adapter a;
    graphics::enterMode(a, 12);
    ScreenWatch watch;
    EXPECT_TRUE(watch.changed(a)) << "the first picture";
    EXPECT_FALSE(watch.changed(a));
    graphics::fillBox(a, 10, 10, 100, 100, 3);
    EXPECT_TRUE(watch.changed(a));
    // Erased and drawn again the same, as the single-page modes do until the clock moves.
    graphics::fillBox(a, 10, 10, 100, 100, 0);
    graphics::fillBox(a, 10, 10, 100, 100, 3);
    EXPECT_FALSE(watch.changed(a));
    graphics::setPalette(a, 3, 0x3F0000);
    EXPECT_TRUE(watch.changed(a)) << "the same pixels in another colour";
}

TEST(ScreenWatch, VisiblePage) {
    Adapter a;
    graphics::enterMode(a, 9);
    ScreenWatch watch;
    watch.changed(a);
    graphics::selectPages(a, 1, 0);
    graphics::fillBox(a, 0, 0, 50, 50, 15);
    EXPECT_FALSE(watch.changed(a)) << "drawn on the hidden page";
    graphics::selectPages(a, 0, 1);
    EXPECT_TRUE(watch.changed(a)) << "shown";
    graphics::enterMode(a, 0);
    EXPECT_TRUE(watch.changed(a)) << "a new mode is a new picture even when blank";
    text::print(a, "x", false);
    EXPECT_TRUE(watch.changed(a)) << "text";
}

}  // namespace
}  // namespace vantimor
