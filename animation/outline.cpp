#include "animation/outline.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace vantimor {

namespace {

constexpr std::uint8_t unseen = 0, lit = 1, reached = 2;

// Beyond this the products of the cheap test could lose their exactness.
constexpr double plainLimit = 1 << 20;

bool plain(PixelPoint p) { return std::fabs(p.x) <= plainLimit && std::fabs(p.y) <= plainLimit; }

bool onPage(const PageGeometry& page, PixelPoint p) {
    return p.x >= 0 && p.x <= page.width - 1 && p.y >= 0 && p.y <= page.height - 1;
}

struct Box {
    int left, top, right, bottom;
    int width() const { return right - left + 1; }
    int height() const { return bottom - top + 1; }
};

// The outline's box clipped to the page; the seed is on the page, so the box
// is not empty.
Box clippedBox(const PageGeometry& page, const OutlinePixels& o) {
    double left = o.corners[0].x, right = left, top = o.corners[0].y, bottom = top;
    for (const PixelPoint& p : o.corners) {
        left = std::fmin(left, p.x), right = std::fmax(right, p.x);
        top = std::fmin(top, p.y), bottom = std::fmax(bottom, p.y);
    }
    const auto clip = [](double v, double seed, int last) {
        return static_cast<int>(std::clamp(std::isnan(v) ? seed : v, 0.0, static_cast<double>(last)));
    };
    return {clip(left, o.seed.x, page.width - 1), clip(top, o.seed.y, page.height - 1),
            clip(right, o.seed.x, page.width - 1), clip(bottom, o.seed.y, page.height - 1)};
}

PixelPoint minus(PixelPoint p, const Box& box) { return {p.x - box.left, p.y - box.top}; }

}  // namespace

void prepareOutlineWork(OutlineWork& work, int width, int height) {
    const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    work.marks.assign(pixels, unseen);
    work.pending.assign(pixels, 0);
}

OutlinePixels outlinePixels(const PageGeometry& page, const std::array<float, 4>& x, const std::array<float, 4>& y,
                            float seedX, float seedY) {
    OutlinePixels o;
    for (std::size_t i = 0; i < 4; ++i) o.corners[i] = worldToPixel(page.window, page.width, page.height, x[i], y[i]);
    o.seed = worldToPixel(page.window, page.width, page.height, seedX, seedY);
    return o;
}

// Each edge's pixels lie within half a pixel of the edge's line, so a seed
// farther than that inside every edge is wound round by the lines' pixels,
// and a 4-connected path can only leave through one of them.
bool seedClearlyInside(const OutlinePixels& o) {
    if (!plain(o.seed)) return false;
    int side = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        const PixelPoint a = o.corners[i], b = o.corners[(i + 1) % 4];
        if (!plain(a)) return false;
        const double ex = b.x - a.x, ey = b.y - a.y;
        const double cross = ex * (o.seed.y - a.y) - ey * (o.seed.x - a.x);
        const int s = cross > 0 ? 1 : cross < 0 ? -1 : 0;
        if (s == 0 || (side != 0 && s != side)) return false;
        side = s;
        if (cross * cross <= ex * ex + ey * ey) return false;  // within a pixel of the line
    }
    return true;
}

bool seedEscapesOutline(const PageGeometry& page, const OutlinePixels& o, OutlineWork& work) {
    if (!onPage(page, o.seed)) return false;  // a fill from there paints nothing
    const Box box = clippedBox(page, o);
    const int w = box.width(), h = box.height();
    std::uint8_t* marks = work.marks.data();
    std::fill(marks, marks + static_cast<std::size_t>(w) * h, unseen);
    const graphics::PageView view{marks, w, h};
    for (std::size_t i = 0; i < 4; ++i)
        graphics::rasterLine(view, minus(o.corners[i], box), minus(o.corners[(i + 1) % 4], box), lit);

    if (o.seed.x < box.left || o.seed.x > box.right || o.seed.y < box.top || o.seed.y > box.bottom)
        return false;  // only with corners that no face has
    const int seed = static_cast<int>(o.seed.y - box.top) * w + static_cast<int>(o.seed.x - box.left);
    if (marks[seed] == lit) return false;  // on the outline: a fill paints nothing
    std::int32_t* pending = work.pending.data();
    std::size_t count = 0;
    marks[seed] = reached;
    pending[count++] = seed;
    while (count > 0) {
        const int at = pending[--count];
        const int x = at % w, y = at / w;
        if (x == 0 || y == 0 || x == w - 1 || y == h - 1) return true;
        for (const int next : {at - 1, at + 1, at - w, at + w})
            if (marks[next] == unseen) {
                marks[next] = reached;
                pending[count++] = next;
            }
    }
    return false;
}

}  // namespace vantimor
