#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "desktop/notice.h"
#include "platform/font.h"

namespace vantimor::desktop {
namespace {

constexpr std::uint32_t light = 0xFFF0F0F0;

// A window's pixels, every one different, so a pixel put back in the wrong
// place shows.
struct Canvas {
    int width, height;
    std::vector<std::uint32_t> pixels;

    Canvas(int w, int h) : width(w), height(h), pixels(static_cast<std::size_t>(w) * h) {
        std::mt19937 random(7);
        for (std::uint32_t& p : pixels) p = 0xFF000000 | (random() & 0xFFFFFF);
    }
    PixelTarget target() { return {pixels.data(), width}; }
};

int lightPixels(const NoticeImage& image) {
    int n = 0;
    for (const std::uint32_t p : image.pixels) n += p == light;
    return n;
}

TEST(Notice, StaysForItsTimeOnTheHostsClock) {
    Notice notice;
    EXPECT_FALSE(notice.showing());
    EXPECT_FALSE(notice.expire(100));
    notice.show("saved", 10);
    EXPECT_TRUE(notice.showing());
    EXPECT_FALSE(notice.expire(10 + Notice::seconds - 0.01));
    EXPECT_TRUE(notice.expire(10 + Notice::seconds));
    EXPECT_FALSE(notice.showing());
    EXPECT_FALSE(notice.expire(20));  // once only
    // A new notice while one shows starts its own time.
    notice.show("one", 30);
    notice.show("two", 31);
    EXPECT_FALSE(notice.expire(30 + Notice::seconds));
    EXPECT_TRUE(notice.expire(31 + Notice::seconds));
}

TEST(Notice, LiesAtTheFootOfTheMonitorCentred) {
    const Area monitors[] = {{0, 0, 640, 480}, {160, 0, 1440, 960}, {0, 100, 1600, 1300}, {40, 30, 400, 300}};
    for (const Area& monitor : monitors) {
        Notice notice;
        notice.show("look: crt (F7: the next)", 0);
        const Area at = notice.image(monitor).at;
        ASSERT_FALSE(at.empty()) << monitor.width();
        EXPECT_EQ(clipped(at, monitor), at) << monitor.width();
        EXPECT_GT(at.top, monitor.top + monitor.height() / 2) << monitor.width();
        EXPECT_LE(std::abs((at.left - monitor.left) - (monitor.right - at.right)), 1) << monitor.width();
    }
}

TEST(Notice, LegibleAtTheWindowsSize) {
    Notice notice;
    notice.show("saved", 0);
    const NoticeImage small = notice.image({0, 0, 640, 480});
    const NoticeImage large = notice.image({0, 0, 1280, 960});
    EXPECT_EQ(large.at.height(), 2 * small.at.height());
    EXPECT_EQ(lightPixels(large), 4 * lightPixels(small));
    EXPECT_NE(large.serial, small.serial);
}

TEST(Notice, DrawsThePcsGlyphs) {
    Notice notice;
    notice.show("A", 0);
    const NoticeImage& image = notice.image({0, 0, 640, 480});
    int glyphDots = 0;
    const std::uint16_t* rows = textGlyph('A');
    for (int y = 0; y < textCellHeight; ++y)
        for (int x = 0; x < textCellWidth; ++x) glyphDots += (rows[y] >> x) & 1;
    EXPECT_GT(glyphDots, 0);
    EXPECT_EQ(lightPixels(image), glyphDots);
    // A character the PC's font has not is drawn as '?'; é is one it has.
    notice.show("\xE2\x9C\x93", 0);  // U+2713 CHECK MARK
    const int unknown = lightPixels(notice.image({0, 0, 640, 480}));
    notice.show("?", 0);
    EXPECT_EQ(unknown, lightPixels(notice.image({0, 0, 640, 480})));
    notice.show("\xC3\xA9", 0);
    EXPECT_NE(lightPixels(notice.image({0, 0, 640, 480})), unknown);
}

TEST(Notice, LongTextsWrapWithinTheMonitor) {
    const std::string name(150, 'x');
    const std::string texts[] = {
        "/home/someone/.config/vantimor/vantimor.conf:12: scaling takes one of \"sharp\", \"pixel\", \"crt\", "
        "not \"blurry\" (and 2 more on standard error)",
        name,            // no space to break at
        name + name + name + name,  // more lines than a notice holds
    };
    const Area monitor{0, 0, 640, 480};
    Notice notice;
    notice.show("one line", 0);
    const int oneLine = notice.image(monitor).at.height();
    for (const std::string& text : texts) {
        notice.show(text, 0);
        const Area at = notice.image(monitor).at;
        EXPECT_GT(at.height(), oneLine) << text;
        EXPECT_EQ(clipped(at, monitor), at) << text;
    }
}

TEST(Notice, NoneOnAMonitorTooSmallForIt) {
    Notice notice;
    notice.show("saved", 0);
    EXPECT_TRUE(notice.image({0, 0, 20, 15}).at.empty());
    EXPECT_TRUE(notice.image({}).at.empty());
}

TEST(NoticeCover, LiftingPutsThePictureBackExactly) {
    Canvas canvas(320, 240);
    const std::vector<std::uint32_t> picture = canvas.pixels;
    Notice notice;
    notice.show("saved vantimor-2027-01-04-120000.png", 0);
    NoticeCover cover;
    EXPECT_TRUE(cover.lift(canvas.target()).empty());  // nothing laid yet
    const NoticeImage& image = notice.image({0, 0, 320, 240});
    const Area laid = cover.lay(image, canvas.target());
    EXPECT_EQ(laid, image.at);
    EXPECT_NE(canvas.pixels, picture);
    // Only the box changed.
    for (int y = 0; y < canvas.height; ++y) {
        for (int x = 0; x < canvas.width; ++x) {
            if (x >= laid.left && x < laid.right && y >= laid.top && y < laid.bottom) continue;
            ASSERT_EQ(canvas.pixels[y * canvas.width + x], picture[y * canvas.width + x]) << x << "," << y;
        }
    }
    EXPECT_EQ(cover.lift(canvas.target()), laid);
    EXPECT_EQ(canvas.pixels, picture);
    EXPECT_TRUE(cover.lift(canvas.target()).empty());
    EXPECT_EQ(canvas.pixels, picture);
}

TEST(NoticeCover, LaidAgainOverANewPictureKeepsTheNewOne) {
    Canvas canvas(320, 240);
    Notice notice;
    notice.show("recording (F10 stops)", 0);
    NoticeCover cover;
    cover.lay(notice.image({0, 0, 320, 240}), canvas.target());
    // A frame: the notice lifted, the picture changed under it, laid again.
    cover.lift(canvas.target());
    for (std::uint32_t& p : canvas.pixels) p ^= 0x00FFFFFF;
    const std::vector<std::uint32_t> next = canvas.pixels;
    cover.lay(notice.image({0, 0, 320, 240}), canvas.target());
    cover.lift(canvas.target());
    EXPECT_EQ(canvas.pixels, next);
}

TEST(NoticeCover, ForgottenAfterAWholeDrawing) {
    Canvas canvas(320, 240);
    Notice notice;
    notice.show("saved", 0);
    NoticeCover cover;
    cover.lay(notice.image({0, 0, 320, 240}), canvas.target());
    Canvas redrawn(320, 240);
    canvas.pixels = redrawn.pixels;
    cover.forget();
    EXPECT_TRUE(cover.lift(canvas.target()).empty());
    EXPECT_EQ(canvas.pixels, redrawn.pixels);
}

TEST(NoticeBlend, DarkBoxLightText) {
    struct Case {
        std::uint32_t notice, under, blended;
    };
    const Case cases[] = {
        {0xFFF0F0F0, 0xFF123456, 0xFFF0F0F0},  // the text is opaque
        {0x00000000, 0xFF123456, 0xFF123456},  // nothing
        {0xC0000000, 0xFFFFFFFF, 0xFF3F3F3F},  // the box darkens white to a quarter
        {0xC0000000, 0xFF000000, 0xFF000000},
        {0x80FF0000, 0xFF0000FF, 0xFF80007F},
    };
    for (const Case& c : cases) EXPECT_EQ(blendNotice(c.notice, c.under), c.blended) << std::hex << c.notice;
}

}  // namespace
}  // namespace vantimor::desktop
