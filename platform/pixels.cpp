#include "platform/pixels.h"

#include <cfloat>
#include <cmath>

namespace vantimor {

namespace {

// A rounded long double as a double, out of range meaning infinite.
double wholePixels(long double v) {
    const long double r = std::rint(v);  // to nearest, ties to even: the rounding mode is never changed
    if (r > DBL_MAX) return HUGE_VAL;
    if (r < -DBL_MAX) return -HUGE_VAL;
    return static_cast<double>(r);
}

}  // namespace

WorldWindow worldWindowOf(double x1, double y1, double x2, double y2) {
    return WorldWindow{true, std::fmin(x1, x2), std::fmin(y1, y2), std::fmax(x1, x2), std::fmax(y1, y2)};
}

PixelPoint worldToPixel(const WorldWindow& w, int width, int height, double x, double y) {
    if (!w.set) return {std::rint(x), std::rint(y)};
    const long double column = ((x - w.xmin) * (width - 1)) / (w.xmax - w.xmin);
    const long double row = ((y - w.ymin) * (height - 1)) / (w.ymax - w.ymin);
    return {wholePixels(column), wholePixels(row)};
}

}  // namespace vantimor
