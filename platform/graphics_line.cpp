#include "platform/graphics_line.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace vantimor::graphics {

namespace {

// Stands in for an infinite end: farther than any double, and the difference
// of two of them is still finite.
constexpr long double farAway = 0x1p16000L;

std::int64_t floorDiv(std::int64_t n, std::int64_t d) {  // d > 0
    const std::int64_t q = n / d;
    return (n % d != 0 && n < 0) ? q - 1 : q;
}
std::int64_t ceilDiv(std::int64_t n, std::int64_t d) { return -floorDiv(-n, d); }

long double finite(long double v) { return std::isinf(v) ? std::copysign(farAway, v) : v; }

bool withinExactLimit(long double x, long double y) {
    return std::fabs(x) <= exactLimit && std::fabs(y) <= exactLimit;
}

void put(PageView page, long double x, long double y, std::uint8_t colour) {
    if (x >= 0 && x <= page.width - 1 && y >= 0 && y <= page.height - 1)
        page.pixels[static_cast<std::size_t>(y) * page.width + static_cast<std::size_t>(x)] = colour;
}

// A point of the segment from which to measure the real line across the page:
// an end given exactly if there is one, else the point nearest the page centre.
struct Base {
    long double a, b;
};

Base basePoint(long double a0, long double b0, long double a1, long double b1, long double ca,
               long double cb) {
    if (withinExactLimit(a1, b1)) return {a1, b1};
    if (withinExactLimit(a0, b0)) return {a0, b0};
    const long double da = a1 - a0, db = b1 - b0;
    const long double scale = std::max(std::fabs(da), std::fabs(db));  // keeps the squares finite
    const long double ua = da / scale, ub = db / scale;
    long double t = ((ca - a0) * ua + (cb - b0) * ub) / (scale * (ua * ua + ub * ub));
    t = std::clamp(t, 0.0L, 1.0L);
    if (t <= 0.5L) return {a0 + t * da, b0 + t * db};
    return {a1 + (t - 1) * da, b1 + (t - 1) * db};
}

}  // namespace

// Along the major axis every step of the loop moves one pixel, and the minor
// offset after k steps of N is m(k) = floor((2 M k + N) / (2 N)), M the minor
// length. m is monotonic, so the steps on the page form one run whose bounds
// follow from the page's edges by division.
void rasterExactLine(PageView page, std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1,
                     std::uint8_t colour) {
    const std::int64_t dx = x1 > x0 ? x1 - x0 : x0 - x1;
    const std::int64_t dy = y1 > y0 ? y1 - y0 : y0 - y1;
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    const bool xMajor = dx >= dy;
    const std::int64_t n = xMajor ? dx : dy, m = xMajor ? dy : dx;
    const std::int64_t a0 = xMajor ? x0 : y0, b0 = xMajor ? y0 : x0;
    const int sa = xMajor ? sx : sy, sb = xMajor ? sy : sx;
    const std::int64_t aLast = (xMajor ? page.width : page.height) - 1;
    const std::int64_t bLast = (xMajor ? page.height : page.width) - 1;

    std::int64_t kFirst = sa > 0 ? -a0 : a0 - aLast;
    std::int64_t kLast = sa > 0 ? aLast - a0 : a0;
    kFirst = std::max<std::int64_t>(kFirst, 0);
    kLast = std::min(kLast, n);
    const std::int64_t mLow = sb > 0 ? -b0 : b0 - bLast;
    const std::int64_t mHigh = sb > 0 ? bLast - b0 : b0;
    if (m == 0) {
        if (mLow > 0 || mHigh < 0) return;
    } else {
        kFirst = std::max(kFirst, ceilDiv(2 * n * mLow - n, 2 * m));
        kLast = std::min(kLast, floorDiv(2 * n * (mHigh + 1) - n - 1, 2 * m));
    }
    if (kFirst > kLast) return;

    std::int64_t minor = n == 0 ? 0 : floorDiv(2 * m * kFirst + n, 2 * n);
    std::int64_t rest = 2 * m * kFirst + n - 2 * n * minor;  // 0 <= rest < 2n
    const std::int64_t a = a0 + sa * kFirst, b = b0 + sb * minor;
    const std::int64_t width = page.width;
    std::int64_t at = xMajor ? b * width + a : a * width + b;
    const std::int64_t majorStep = xMajor ? sa : sa * width;
    const std::int64_t minorStep = xMajor ? sb * width : sb;
    for (std::int64_t k = kFirst; k <= kLast; ++k) {
        page.pixels[at] = colour;
        at += majorStep;
        rest += 2 * m;
        if (rest >= 2 * n) {
            rest -= 2 * n;
            at += minorStep;
        }
    }
}

// The loop's pixel at major coordinate a is the line's minor coordinate there
// rounded to nearest, halves going towards the second end. Measured from an
// exact end, product before quotient, that rounding is exact for ends within
// the exact limit and as good as long double allows beyond it.
void rasterRealLine(PageView page, long double x0, long double y0, long double x1, long double y1,
                    std::uint8_t colour) {
    if (std::isnan(x0) || std::isnan(y0) || std::isnan(x1) || std::isnan(y1)) return;
    x0 = finite(x0), y0 = finite(y0), x1 = finite(x1), y1 = finite(y1);
    const long double dx = std::fabs(x1 - x0), dy = std::fabs(y1 - y0);
    if (dx == 0 && dy == 0) {
        put(page, x0, y0, colour);
        return;
    }
    const bool xMajor = dx >= dy;
    const long double a0 = xMajor ? x0 : y0, a1 = xMajor ? x1 : y1;
    const long double b0 = xMajor ? y0 : x0, b1 = xMajor ? y1 : x1;
    const int aLast = (xMajor ? page.width : page.height) - 1;
    const int bLast = (xMajor ? page.height : page.width) - 1;

    const long double first = std::max(0.0L, std::ceil(std::min(a0, a1)));
    const long double last = std::min<long double>(aLast, std::floor(std::max(a0, a1)));
    if (first > last) return;
    const bool halvesUp = b0 < b1;
    const Base q = basePoint(a0, b0, a1, b1, aLast / 2.0L, bLast / 2.0L);
    for (int a = static_cast<int>(first); a <= static_cast<int>(last); ++a) {
        const long double b = q.b + ((a - q.a) * (b1 - b0)) / (a1 - a0);
        const long double pixel = halvesUp ? std::floor(b + 0.5L) : std::ceil(b - 0.5L);
        if (xMajor) put(page, a, pixel, colour);
        else put(page, pixel, a, colour);
    }
}

void rasterLine(PageView page, PixelPoint from, PixelPoint to, std::uint8_t colour) {
    if (std::isnan(from.x) || std::isnan(from.y) || std::isnan(to.x) || std::isnan(to.y)) return;
    if (withinExactLimit(from.x, from.y) && withinExactLimit(to.x, to.y)) {
        rasterExactLine(page, static_cast<std::int64_t>(from.x), static_cast<std::int64_t>(from.y),
                        static_cast<std::int64_t>(to.x), static_cast<std::int64_t>(to.y), colour);
        return;
    }
    rasterRealLine(page, from.x, from.y, to.x, to.y, colour);
}

}  // namespace vantimor::graphics
