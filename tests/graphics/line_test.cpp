// Lines and boxes: the Bresenham pixels, clipping, and coordinates far off the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/graphics.h"
#include "platform/graphics_line.h"

namespace vantimor::graphics {
namespace {

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

Number real(double v) { return Number::real(v); }

// One byte per pixel, stored row by row, so (x,y) sits at y * width + x. The view points into this
// vector, so the page must outlive it and must not be resized while it is in use.
struct Page {
    int width, height;
    std::vector<std::uint8_t> pixels;

    Page(int w, int h) : width(w), height(h), pixels(static_cast<std::size_t>(w) * h, 0) {}
    PageView view() { return {pixels.data(), width, height}; }
};

// The loop itself, walked step by step from end to end.
void naiveLine(Page& page, std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1, std::uint8_t colour) {
    const std::int64_t dx = x1 > x0 ? x1 - x0 : x0 - x1, sx = x0 < x1 ? 1 : -1;
    // dy is kept negative so that the single error term can be weighed against both axes: for
    // (0,0) to (4,1), dx = 4, dy = -1 and err starts at 3.
    const std::int64_t dy = -(y1 > y0 ? y1 - y0 : y0 - y1), sy = y0 < y1 ? 1 : -1;
    std::int64_t err = dx + dy;
    for (;;) {
        // Clipping is done pixel by pixel, not by moving the ends in. The walk off the page still
        // updates err, so the line enters the page on the pixels the unclipped line would light.
        if (x0 >= 0 && x0 < page.width && y0 >= 0 && y0 < page.height)
            page.pixels[static_cast<std::size_t>(y0 * page.width + x0)] = colour;
        // Tested after the pixel is lit and before the next step, so the last pixel is included
        // and a line of zero length lights one pixel.
        if (x0 == x1 && y0 == y1) break;
        // Taken once per step, because the first branch changes err and the second must still
        // judge the old value. Both branches may run, which is a diagonal step.
        const std::int64_t e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        // Equality counts as a step, and that makes the result depend on direction. From (0,0) to
        // (4,1), e2 is 4 at x = 1, equal to dx, so y moves as x reaches 2 and (2,1) is lit.
        // Started from (4,1), the same tie comes at x = 3 and lights (2,0).
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}

// Scans top to bottom and left to right, so the text doesn't depend on the order in which pixels
// were drawn. Any nonzero colour counts, and a blank page gives an empty string.
std::string lit(const Page& page) {
    std::string out;
    for (int y = 0; y < page.height; ++y)
        for (int x = 0; x < page.width; ++x)
            if (page.pixels[static_cast<std::size_t>(y) * page.width + x])
                out += "(" + std::to_string(x) + "," + std::to_string(y) + ")";
    return out;
}

struct Line {
    std::int64_t x0, y0, x1, y1;
};

// Ends drawn from `around` +- spread; lengths up to 2 * spread.
std::vector<Line> randomLines(std::mt19937_64& random, int count, std::int64_t around, std::int64_t spread) {
    std::uniform_int_distribution<std::int64_t> coordinate(around - spread, around + spread);
    std::vector<Line> lines;
    // A braced list is evaluated from left to right, so the generator's numbers go to x0, y0, x1,
    // y1 in that fixed order.
    for (int i = 0; i < count; ++i)
        lines.push_back({coordinate(random), coordinate(random), coordinate(random), coordinate(random)});
    return lines;
}

// Both pages must have the same size, since the pixel vectors are compared whole. The first
// difference is reported and ends this batch only; the failure isn't fatal, so the caller goes on
// with its next batch.
void expectSameAsTheLoop(Page& expected, Page& actual, const std::vector<Line>& lines) {
    for (const Line& l : lines) {
        std::fill(expected.pixels.begin(), expected.pixels.end(), 0);
        std::fill(actual.pixels.begin(), actual.pixels.end(), 0);
        naiveLine(expected, l.x0, l.y0, l.x1, l.y1, 1);
        // The ends used in these tests are far below 2^53, so the conversion to double is exact
        // and both routines get the same line.
        rasterLine(actual.view(), {static_cast<double>(l.x0), static_cast<double>(l.y0)},
                   {static_cast<double>(l.x1), static_cast<double>(l.y1)}, 1);
        if (expected.pixels != actual.pixels) {
            ADD_FAILURE() << "line (" << l.x0 << "," << l.y0 << ") to (" << l.x1 << "," << l.y1 << ") on "
                          << expected.width << " x " << expected.height << "\n loop: " << lit(expected)
                          << "\n drawn: " << lit(actual);
            return;
        }
    }
}

TEST(Bresenham, Clipped) {
    // The fixed seed makes every run draw the same lines, so a failure can be repeated.
    std::mt19937_64 random(20240611);
    for (const auto& [w, h] : {std::pair{37, 23}, std::pair{320, 200}, std::pair{1, 1}, std::pair{5, 64}}) {
        SCOPED_TRACE(::testing::Message() << w << " x " << h);
        Page expected(w, h), actual(w, h);
        // The batches move from lines near the page to lines mostly outside it. For w = 320 the
        // first takes coordinates from -170 to 490, for y as well as x.
        expectSameAsTheLoop(expected, actual, randomLines(random, 20000, w / 2, w + 10));
        expectSameAsTheLoop(expected, actual, randomLines(random, 3000, w / 2, 5000));
        // The naive loop may need about two million steps for one of these lines, hence only 50 of
        // them.
        expectSameAsTheLoop(expected, actual, randomLines(random, 50, 0, 1 << 20));
    }
}

TEST(Bresenham, FarOff) {
    std::mt19937_64 random(7);
    Page expected(320, 200), actual(320, 200);
    // Long lines that cross the page, from ends millions of pixels away in every direction.
    std::vector<Line> lines;
    std::uniform_int_distribution<std::int64_t> far(1 << 22, 1 << 23), near(-400, 400), sign(0, 1);
    for (int i = 0; i < 24; ++i) {
        const std::int64_t s = sign(random) ? 1 : -1;
        // The two ends get opposite signs on the long axis, so the line must pass over the page's
        // range there. The short axis stays within 400 of zero, which keeps the slope slight.
        if (i % 2) lines.push_back({s * far(random), near(random), -s * far(random), near(random)});
        else lines.push_back({near(random), s * far(random), near(random), -s * far(random)});
    }
    // Both axes span 2^24, so this is a true diagonal, y = x + 5; the next one runs the other way
    // along x + y = 100. One wrong step in millions would shift it visibly.
    lines.push_back({-(1 << 23), -(1 << 23) + 5, 1 << 23, (1 << 23) + 5});
    lines.push_back({(1 << 23) + 100, -(1 << 23), -(1 << 23) + 100, 1 << 23});
    // Rises by one pixel over 2^25 columns. The step is a tie exactly halfway, at x = 0, so
    // columns 0 to 319 all belong on row 101.
    lines.push_back({-(1 << 24), 100, (1 << 24), 101});
    expectSameAsTheLoop(expected, actual, lines);
}

TEST(Bresenham, ExactLimit) {
    // The far method is exact where the exact one applies; here the loop itself
    // would take too long.
    std::mt19937_64 random(99);
    constexpr std::int64_t limit = static_cast<std::int64_t>(exactLimit);
    std::uniform_int_distribution<std::int64_t> anywhere(-limit, limit), near(-100, 420);
    Page exact(320, 200), realLine(320, 200);
    for (int i = 0; i < 4000; ++i) {
        Line l{anywhere(random), anywhere(random), anywhere(random), anywhere(random)};
        // With i % 3, the lines take turns at having both ends anywhere, the first end near the
        // page, or both ends near it.
        if (i % 3 == 1) l.x0 = near(random), l.y0 = near(random);
        if (i % 3 == 2) l = {near(random), near(random), near(random), near(random)};
        // Puts the midpoint at (160, i % 200), as most random lines of this length would miss the
        // page. For i = 45, y1 = -y0 + 90 and x1 = -x0 + 320, so the middle is (160,45).
        if (i % 5 == 0) l.y1 = -l.y0 + 2 * (i % 200), l.x1 = -l.x0 + 320;  // through the page
        std::fill(exact.pixels.begin(), exact.pixels.end(), 0);
        std::fill(realLine.pixels.begin(), realLine.pixels.end(), 0);
        rasterExactLine(exact.view(), l.x0, l.y0, l.x1, l.y1, 1);
        rasterRealLine(realLine.view(), l.x0, l.y0, l.x1, l.y1, 1);
        // Compares the text form rather than the bytes, so a failure prints the pixels of both. It
        // stops the test at the first differing line.
        ASSERT_EQ(lit(exact), lit(realLine)) << "line (" << l.x0 << "," << l.y0 << ") to (" << l.x1 << "," << l.y1 << ")";
    }
}

TEST(Bresenham, FixturesInTheOrderGiven) {
    struct Case {
        double x1, y1, x2, y2;
        std::string pixels;  // row by row
    };
    const Case cases[] = {
        {0, 0, 5, 2, "(0,0)(1,0)(2,1)(3,1)(4,2)(5,2)"},
        {0, 0, 4, 1, "(0,0)(1,0)(2,1)(3,1)(4,1)"},
        {4, 1, 0, 0, "(0,0)(1,0)(2,0)(3,1)(4,1)"},  // the other way round lights (2,0), not (2,1)
        {1, 0, 0, 4, "(1,0)(1,1)(0,2)(0,3)(0,4)"},
        {0, 4, 1, 0, "(1,0)(1,1)(1,2)(0,3)(0,4)"},
        {3, 3, 3, 3, "(3,3)"},
        {2, 1, 6, 1, "(2,1)(3,1)(4,1)(5,1)(6,1)"},
        {1, 3, 1, 0, "(1,0)(1,1)(1,2)(1,3)"},
        {0, 0, 3, 3, "(0,0)(1,1)(2,2)(3,3)"},
        {-3, 2, 2, -3, "(2,-3)(1,-2)(0,-1)(-1,0)(-2,1)(-3,2)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x1 << "," << c.y1 << " to " << c.x2 << "," << c.y2);
        // A new adapter for each case, so pixels left by one fixture can't satisfy the next.
        Adapter a;
        enterMode(a, 1);
        // drawn 4 pixels right of and below the fixture's origin
        drawLine(a, real(c.x1 + 4), real(c.y1 + 4), real(c.x2 + 4), real(c.y2 + 4), 2);
        std::string pixels;
        // The shift by 4 brings the lowest fixture coordinate, -3, to 1. The 12 x 12 corner
        // therefore covers fixture coordinates -4 to 7, and all the expected pixels lie inside it.
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 12; ++x)
                if (pixelAt(a, x, y) == 2) pixels += "(" + std::to_string(x - 4) + "," + std::to_string(y - 4) + ")";
        EXPECT_EQ(pixels, c.pixels);
        // Counts over the whole buffer, with one '(' per expected pixel, to catch stray pixels
        // outside the corner scanned above.
        EXPECT_EQ(std::count(a.pixels.begin(), a.pixels.end(), 2), std::count(c.pixels.begin(), c.pixels.end(), '('));
        EXPECT_EQ(a.lastPoint.x, c.x2 + 4);
        EXPECT_EQ(a.lastPoint.y, c.y2 + 4);
    }
}

// Each call starts from the last point left by the one before, so the order of the calls is part
// of the test.
TEST(Lines, LineTo) {
    Adapter a;
    enterMode(a, 1);
    drawLineTo(a, 160, 103, 1);  // from the centre (160, 100)
    for (int y = 100; y <= 103; ++y) EXPECT_EQ(pixelAt(a, 160, y), 1);
    // Moves the last point to (10,10). The next line repaints that pixel from 2 to 3, which shows
    // that the starting pixel is drawn too.
    plotPixel(a, 10, 10, 2);
    drawLineTo(a, 12, 10, 3);
    EXPECT_EQ(pixelAt(a, 10, 10), 3);
    EXPECT_EQ(pixelAt(a, 11, 10), 3);
    EXPECT_EQ(pixelAt(a, 12, 10), 3);
    drawLine(a, 0, 0, -50, 70, 1);  // the last point may lie off the screen
    // Runs down column -50, so it paints nothing but must still move the last point to (-50,199).
    drawLineTo(a, -50, 199, 2);
    EXPECT_EQ(a.lastPoint.x, -50);
    drawLineTo(a, 5, 199, 2);  // from (-50, 199): only the on-screen part
    for (int x = 0; x <= 5; ++x) EXPECT_EQ(pixelAt(a, x, 199), 2);
    EXPECT_EQ(pixelAt(a, 6, 199), 0);
}

// Lit pixels of mode 1's page after drawing, as a string of (x,y).
std::string litPixels(const Adapter& a) {
    Page page(a.spec->width, a.spec->height);
    // Copies the start of the buffer, where page 0 lies, so drawing on another page would not show
    // up here. The buffer must hold at least width * height bytes.
    page.pixels.assign(a.pixels.begin(), a.pixels.begin() + static_cast<long>(page.pixels.size()));
    return lit(page);
}

// Both ends are inclusive, and from > to gives an empty string. The order matches that of lit, so
// the strings can be compared directly.
std::string row(int y, int from, int to) {
    std::string out;
    for (int x = from; x <= to; ++x) out += "(" + std::to_string(x) + "," + std::to_string(y) + ")";
    return out;
}
std::string column(int x, int from, int to) {
    std::string out;
    for (int y = from; y <= to; ++y) out += "(" + std::to_string(x) + "," + std::to_string(y) + ")";
    return out;
}
// Has one pixel per row, going down, so it too is in lit's order.
std::string diagonal(int from, int to) {
    std::string out;
    for (int k = from; k <= to; ++k) out += "(" + std::to_string(k) + "," + std::to_string(k) + ")";
    return out;
}

TEST(Lines, FarOffTheScreen) {
    struct Case {
        double x1, y1, x2, y2;
        std::string pixels;
    };
    const double big = 536870913;  // just past the exact limit
    // The sizes go beyond what plain arithmetic can bear: 1e300 * 1e300 overflows to infinity, and
    // inf - inf is NaN. Opposite infinities on both axes are expected to give the 45 degree
    // diagonal, which ends at 199 because the page has 200 rows. A NaN anywhere lights nothing.
    const Case cases[] = {
        {-1e30, 100, 1e30, 100, row(100, 0, 319)},
        {1e300, 7, -1e300, 7, row(7, 0, 319)},
        {-inf, 50, inf, 50, row(50, 0, 319)},
        {10, 10, 1e300, 10, row(10, 10, 319)},
        {10, 10, -inf, 10, row(10, 0, 10)},
        {-big, 3, big, 3, row(3, 0, 319)},
        {100, -1e30, 100, 1e30, column(100, 0, 199)},
        {50, inf, 50, -inf, column(50, 0, 199)},
        {-1e30, -1e30, 1e30, 1e30, diagonal(0, 199)},
        {1e300, 1e300, -1e300, -1e300, diagonal(0, 199)},
        {0, 0, 1e30, 1e30, diagonal(0, 199)},
        {inf, inf, 0, 0, diagonal(0, 199)},
        {-inf, -inf, inf, inf, diagonal(0, 199)},
        {5, 5, -1e30, -1e30, diagonal(0, 5)},
        {nan, 0, 10, 10, ""},
        {10, 10, 20, nan, ""},
        {1e30, 1e30, 2e30, 5e29, ""},
        {-1e30, 5, -1e29, 5, ""},
        {-inf, -inf, -inf, inf, ""},
        {inf, 0, inf, 10, ""},
        {1e300, 1e300, 1e300, 1e300, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x1 << "," << c.y1 << " to " << c.x2 << "," << c.y2);
        Adapter a;
        enterMode(a, 1);
        drawLine(a, real(c.x1), real(c.y1), real(c.x2), real(c.y2), 1);
        EXPECT_EQ(litPixels(a), c.pixels);
        // NaN never equals itself, so it needs its own test; infinities do compare equal. The last
        // point is the end as given, not the clipped one.
        EXPECT_TRUE(a.lastPoint.x == c.x2 || (std::isnan(a.lastPoint.x) && std::isnan(c.x2)));
        EXPECT_TRUE(a.lastPoint.y == c.y2 || (std::isnan(a.lastPoint.y) && std::isnan(c.y2)));
    }
}

TEST(Lines, FarOffThroughWindow) {
    Adapter a;
    enterMode(a, 12);
    setWindow(a, -2, -2, 2, 2);
    drawLine(a, real(-1e30), real(0), real(1e30), real(0), 9);  // row 240, the centre row
    EXPECT_EQ(pixelAt(a, -2, 0), 9);
    EXPECT_EQ(pixelAt(a, 2, 0), 9);
    // Exactly one full row of 640 pixels: the line reaches both edges and lights nothing
    // elsewhere.
    EXPECT_EQ(std::count(a.pixels.begin(), a.pixels.end(), 9), 640);
    drawLineTo(a, real(nan), real(1), 4);  // from a point far off the screen to NaN: nothing
    drawLineTo(a, 0, 0, 4);                // and on from NaN: nothing
    // Colour 4 is used only by the two calls above, so a single pixel from either would be
    // counted.
    EXPECT_EQ(std::count(a.pixels.begin(), a.pixels.end(), 4), 0);
}

TEST(Boxes, Corners) {
    struct Case {
        double x1, y1, x2, y2;
        int left, top, right, bottom;  // the painted box; left > right: nothing
    };
    // The corners may come in any order and are clamped to the page: (300,190) to (400,250) paints
    // up to (319,199). A box wholly outside, or with a NaN, paints nothing, written as 1, 0, 0, 0.
    const Case cases[] = {
        {2, 3, 5, 7, 2, 3, 5, 7},
        {5, 7, 2, 3, 2, 3, 5, 7},
        {5, 3, 2, 7, 2, 3, 5, 7},
        {4, 4, 4, 4, 4, 4, 4, 4},
        {-10, -10, 3, 2, 0, 0, 3, 2},
        {300, 190, 400, 250, 300, 190, 319, 199},
        {-1e30, -1e30, 1e30, 1e30, 0, 0, 319, 199},
        {-inf, 10, inf, 12, 0, 10, 319, 12},
        {1e300, 5, -1e300, 5, 0, 5, 319, 5},
        {1e30, 0, 2e30, 10, 1, 0, 0, 0},
        {-5, -5, -1, 100, 1, 0, 0, 0},
        {320, 0, 330, 10, 1, 0, 0, 0},
        {nan, 0, 10, 10, 1, 0, 0, 0},
        {0, 0, 10, nan, 1, 0, 0, 0},
        {inf, inf, inf, inf, 1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x1 << "," << c.y1 << " to " << c.x2 << "," << c.y2);
        Adapter a;
        enterMode(a, 1);
        fillBox(a, real(c.x1), real(c.y1), real(c.x2), real(c.y2), 2);
        std::string expected;
        for (int y = c.top; y <= c.bottom && c.left <= c.right; ++y) expected += row(y, c.left, c.right);
        const std::string painted = litPixels(a);
        EXPECT_EQ(painted, expected);
        // The last point is the second corner as given, neither sorted nor clamped: (5,7) to (2,3)
        // leaves (2,3).
        EXPECT_TRUE(a.lastPoint.x == c.x2 || (std::isnan(a.lastPoint.x) && std::isnan(c.x2)));
        EXPECT_TRUE(a.lastPoint.y == c.y2 || (std::isnan(a.lastPoint.y) && std::isnan(c.y2)));
    }
}

TEST(Boxes, ActivePage) {
    Adapter a;
    enterMode(a, 7);
    selectPages(a, 1, 0);
    // Colour 99 is above the top colour of mode 7 and so is painted as 15.
    fillBox(a, 0, 0, 319, 199, 99);
    // Page 1 starts at byte 64000, straight after page 0, so the two counts below show that only
    // the active page was filled.
    const std::size_t page = 320 * 200;
    EXPECT_EQ(std::count(a.pixels.begin(), a.pixels.begin() + page, 0), static_cast<long>(page));
    EXPECT_EQ(std::count(a.pixels.begin() + page, a.pixels.end(), 15), static_cast<long>(page));
}

}  // namespace
}  // namespace vantimor::graphics
