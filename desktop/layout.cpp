#include "desktop/layout.h"

#include <algorithm>

namespace vantimor::desktop {

namespace {

// Room left for a title bar and a panel when the window is first placed.
constexpr int frameAllowance = 64;
constexpr Size preferredSize{1280, 960};
constexpr Size smallestSize{320, 240};

}  // namespace

Rect monitorRect(Size window) {
    if (window.width <= 0 || window.height <= 0) return {};
    Rect r;
    if (window.width * 3 >= window.height * 4) {  // wider than 4:3: bars left and right
        r.height = window.height;
        r.width = (window.height * 8 + 3) / 6;  // 4/3 of the height, rounded
    } else {                                    // taller: bars above and below
        r.width = window.width;
        r.height = (window.width * 6 + 4) / 8;  // 3/4 of the width, rounded
    }
    r.x = (window.width - r.width) / 2;
    r.y = (window.height - r.height) / 2;
    return r;
}

SharpScale sharpScale(Size picture, Size window) {
    SharpScale s;
    s.target = monitorRect(window);
    if (picture.width > 0) s.factorX = std::max(1, s.target.width / picture.width);
    if (picture.height > 0) s.factorY = std::max(1, s.target.height / picture.height);
    return s;
}

Size defaultWindowSize(Size usable) {
    const Size room{usable.width, usable.height - frameAllowance};
    if (room.width >= preferredSize.width && room.height >= preferredSize.height)
        return preferredSize;
    Rect fit = monitorRect(room);
    return {std::max(fit.width, smallestSize.width), std::max(fit.height, smallestSize.height)};
}

}  // namespace vantimor::desktop
