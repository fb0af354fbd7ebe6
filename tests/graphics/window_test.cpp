// The world window and the mapping of coordinates to pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "graphics/fault_of.h"
#include "platform/fault.h"
#include "platform/graphics.h"

namespace vantimor::graphics {
namespace {

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

Number real(double v) { return Number::real(v); }

// A world point maps linearly onto pixels 0 to width - 1 and 0 to height - 1, and a result halfway
// between two pixels goes to the even one. With -2 to 2 in mode 12, x = 0 gives 2 / 4 * 639 =
// 319.5, so column 320; in mode 9 the row is 2 / 4 * 349 = 174.5, so 174, where rounding halves up
// would give 175.
TEST(Window, Halfway) {
    struct Case {
        int mode;
        double x1, y1, x2, y2;  // window
        double x, y;            // world point
        double column, row;
    };
    const Case cases[] = {
        // the demo's window at zoom 32: the centre falls halfway between pixels
        {12, -2, -2, 2, 2, 0, 0, 320, 240},
        {1, -2, -2, 2, 2, 0, 0, 160, 100},
        {9, -2, -2, 2, 2, 0, 0, 320, 174},
        {7, -2, -2, 2, 2, 0, 0, 160, 100},
        {12, -2, -2, 2, 2, -2, -2, 0, 0},
        {12, -2, -2, 2, 2, 2, 2, 639, 479},
        // column = x / 2 in mode 1 with this window: 0.5 -> 0, 1.5 -> 2, 2.5 -> 2, 3.5 -> 4
        {1, 0, 0, 638, 398, 1, 1, 0, 0},
        {1, 0, 0, 638, 398, 3, 3, 2, 2},
        {1, 0, 0, 638, 398, 5, 5, 2, 2},
        {1, 0, 0, 638, 398, 7, 9, 4, 4},
        {1, 0, 0, 638, 398, 2, 4, 1, 2},
        // ymin is the top row whichever corner names it
        {2, 10, 10, -10, -10, -10, -10, 0, 0},
        {2, -10, 10, 10, -10, 10, 10, 639, 199},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " point " << c.x << ", " << c.y);
        Adapter a;
        enterMode(a, c.mode);
        setWindow(a, real(c.x1), real(c.y1), real(c.x2), real(c.y2));
        const PixelPoint p = toPixel(a, real(c.x), real(c.y));
        EXPECT_EQ(p.x, c.column);
        EXPECT_EQ(p.y, c.row);
        plotPixel(a, real(c.x), real(c.y), 1);
        // Reading the page directly, at row * width + column, shows that plotting lands on the
        // pixel toPixel names, without relying on pixelAt.
        EXPECT_EQ(pagePixels(a, 0)[static_cast<std::size_t>(c.row) * a.spec->width + static_cast<std::size_t>(c.column)], 1);
        // The last point is kept in pixels after rounding, not in world units.
        EXPECT_EQ(a.lastPoint.x, c.column);
        EXPECT_EQ(a.lastPoint.y, c.row);
    }
}

// Without a window, coordinates are pixel numbers already and are only rounded, halves to even:
// 2.5 gives 2, 3.5 gives 4, and -0.5 gives zero, which is still on the screen.
TEST(Window, NoWindow) {
    Adapter a;
    enterMode(a, 1);
    const std::pair<double, double> cases[] = {{2.5, 2}, {3.5, 4}, {-0.5, 0}, {0.49, 0}, {318.7, 319}, {7, 7}};
    for (const auto& [value, pixel] : cases) {
        SCOPED_TRACE(value);
        const PixelPoint p = toPixel(a, real(value), real(value));
        EXPECT_EQ(p.x, pixel);
        EXPECT_EQ(p.y, pixel);
    }
    plotPixel(a, real(-0.5), real(0.5), 2);
    EXPECT_EQ(pixelAt(a, 0, 0), 2);
}

// Corners that share an x or a y leave an extent of zero to divide by, and a NaN cannot be
// ordered. The refusal must come before the adapter changes, so that the window set earlier stays
// in force.
TEST(Window, Degenerate) {
    const double corners[][4] = {
        {1, 0, 1, 5}, {0, 1, 5, 1}, {3, 3, 3, 3}, {nan, 0, 1, 1}, {0, nan, 1, 1}, {0, 0, nan, 1}, {0, 0, 1, nan},
    };
    for (const auto& c : corners) {
        SCOPED_TRACE(::testing::Message() << c[0] << " " << c[1] << " " << c[2] << " " << c[3]);
        Adapter a;
        enterMode(a, 12);
        setWindow(a, -4, -4, 4, 4);
        EXPECT_EQ(faultOf([&] { setWindow(a, real(c[0]), real(c[1]), real(c[2]), real(c[3])); }),
                  illegalFunctionCall);
        EXPECT_TRUE(a.window.set);
        EXPECT_EQ(a.window.xmin, -4);
        EXPECT_EQ(a.window.ymax, 4);
    }
}

// Choosing and clearing pages keeps the window; entering a mode drops it, even if it is the same
// mode. World -2 is column 0 while the window holds and plain column -2 afterwards.
TEST(Window, Lifetime) {
    Adapter a;
    enterMode(a, 7);
    setWindow(a, -2, -2, 2, 2);
    selectPages(a, 1, 0);
    clearActivePage(a);
    EXPECT_EQ(toPixel(a, -2, -2).x, 0);
    enterMode(a, 7);
    EXPECT_FALSE(a.window.set);
    EXPECT_EQ(toPixel(a, -2, -2).x, -2);
}

TEST(Window, Wild) {
    struct Case {
        double x, y;
    };
    const Case cases[] = {{1e300, 0}, {-1e300, 0}, {0, 1e300}, {inf, 0}, {0, -inf}, {nan, 0}, {0, nan}, {1e30, -1e30}};
    Adapter a;
    enterMode(a, 12);
    // The scale is 639 / 1e-300, about 6.4e302, so even 1e30 overflows to infinity.
    setWindow(a, real(0), real(0), real(1e-300), real(1e-300));  // magnifies beyond double range
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x << ", " << c.y);
        const PixelPoint p = toPixel(a, real(c.x), real(c.y));
        // Stated as "not inside" because a NaN fails every comparison; testing for p.x < 0 || p.x
        // > 639 would miss it.
        EXPECT_FALSE(p.x >= 0 && p.x <= 639 && p.y >= 0 && p.y <= 479);
        EXPECT_EQ(pixelAt(a, real(c.x), real(c.y)), -1);
        plotPixel(a, real(c.x), real(c.y), 3);
    }
    // The pixels start at zero, so a full count of zeros shows that none of the plots in colour 3
    // wrote anything.
    EXPECT_EQ(std::count(a.pixels.begin(), a.pixels.end(), 0), 640 * 480);
    EXPECT_EQ(toPixel(a, real(1e300), real(0)).x, inf);
    EXPECT_EQ(toPixel(a, real(-1e300), real(0)).x, -inf);
}

TEST(Pixels, OffScreen) {
    Adapter a;
    enterMode(a, 2);
    a.lastPoint = {4, 5};
    // -0.6 rounds to -1 and 639.6 to 640, so both are outside, whereas -0.5 would round to 0 and
    // be inside.
    const std::pair<double, double> outside[] = {{-1, 0}, {0, -1}, {640, 0}, {0, 200}, {-0.6, 0}, {639.6, 199}};
    for (const auto& [x, y] : outside) {
        SCOPED_TRACE(::testing::Message() << x << ", " << y);
        EXPECT_EQ(pixelAt(a, real(x), real(y)), -1);
    }
    EXPECT_EQ(pixelAt(a, 639, 199), 0);
    EXPECT_EQ(a.lastPoint.x, 4);
    EXPECT_EQ(a.lastPoint.y, 5);
    plotPixel(a, 700, -3, 1);  // off the screen: nothing drawn, but it is the last point
    EXPECT_EQ(a.lastPoint.x, 700);
    EXPECT_EQ(a.lastPoint.y, -3);
    EXPECT_EQ(std::count(a.pixels.begin(), a.pixels.end(), 0), 640 * 200);
}

}  // namespace
}  // namespace vantimor::graphics
