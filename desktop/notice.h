// A short message that the window draws over the monitor for a moment (what
// was saved, a recording's start and length, the look, a settings problem).
// It is the host's own: drawn in the window only, never into the PC's picture
// nor into anything saved from it. The PC's text-mode font draws it, light on
// a dark translucent box at the foot of the monitor. No SDL here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "monitor/resample.h"
#include "platform/area.h"

namespace vantimor::desktop {

// A notice as it lies over one monitor rectangle: 0xAARRGGBB pixels, not
// premultiplied, row after row.
struct NoticeImage {
    Area at;  // in the window; empty when the monitor is too small for it
    std::vector<std::uint32_t> pixels;
    int serial = 0;  // changes whenever the pixels do
};

class Notice {
public:
    static constexpr double seconds = 2;  // how long one stays, on the host's clock

    // Shows `text` (UTF-8) from `now` on; one shown before goes.
    void show(const std::string& text, double now);
    // True once, when the notice's time is over at `now`: the window is then
    // drawn again without it.
    bool expire(double now);
    bool showing() const { return !text_.empty(); }
    // Its pixels over a monitor drawn at `monitor`, made again only for a new
    // text or rectangle.
    const NoticeImage& image(Area monitor);

private:
    std::string text_;
    double until_ = 0;
    NoticeImage image_;
    std::string drawnText_;
    Area drawnFor_;
};

// Lays a notice over pixels drawn in software, keeping what it covers, and
// lifts it again: the pixels come back exactly as they were.
class NoticeCover {
public:
    // Puts back what the notice laid last covered; returns where it lay
    // (empty: nothing was laid).
    Area lift(PixelTarget canvas);
    // Blends the notice over the canvas, keeping what is under it; returns where.
    Area lay(const NoticeImage& notice, PixelTarget canvas);
    // The canvas was drawn whole again: nothing of the notice is on it.
    void forget() { at_ = {}; }

private:
    Area at_;
    std::vector<std::uint32_t> under_;
};

// One notice pixel over a picture's pixel, as a renderer's alpha blending mixes them.
std::uint32_t blendNotice(std::uint32_t notice, std::uint32_t under);

}  // namespace vantimor::desktop
