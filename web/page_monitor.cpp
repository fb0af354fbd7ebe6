#include "web/page_monitor.h"

#include <optional>
#include <string>

#include "web/browser.h"

namespace vantimor {

PageMonitor::PageMonitor() {
    const std::string asked = browser::lookAsked();
    const std::optional<Scaling> scaling = asked.empty() ? Scaling::sharp : scalingNamed(asked);
    if (!scaling) browser::lookRefused(asked, scalingNames(", "));
    look_.setScaling(scaling.value_or(Scaling::sharp));
    browser::lookShown(scalingName(look_.scaling()));
}

void PageMonitor::present(const EmulatedPc& pc) {
    const Size before{screen_.image().width, screen_.image().height};
    const Area part = screen_.update(pc.adapter());  // all of it at a new size
    draw(part, Size{screen_.image().width, screen_.image().height} != before);
}

void PageMonitor::draw(Area part, bool newSize) {
    const Size area = browser::monitorArea();
    if (part.empty() && area == area_ && !lookChanged_) return;
    const RgbaImage& picture = screen_.image();
    const Size size{picture.width, picture.height};
    const bool whole = area != area_ || newSize || lookChanged_;
    area_ = area;
    lookChanged_ = false;
    // The canvas is the window: laid out as the desktop's, in the look in force.
    SharpScale scale = look_.placement(size, area);
    const Area at = scale.target;
    if (at.empty()) return;
    scale.target = {0, 0, at.width(), at.height()};
    scaled_.resize(static_cast<std::size_t>(at.width()) * at.height());
    const Area changed = look_.draw(viewOf(picture), scale, {scaled_.data(), at.width()},
                                    whole ? Area{0, 0, size.width, size.height} : part);
    if (changed.empty()) return;
    browser::present(scaled_.data(), at, changed, area);
}

void PageMonitor::offerScreenshot(const EmulatedPc& pc) {
    RgbaImage raw;
    renderScreen(pc.adapter(), raw);
    const Size size = monitorSize(screenshotHeight);
    std::vector<std::uint32_t> monitor;
    MonitorLook look(look_.scaling(), PixelOrder::rgba);
    look.drawMonitor(viewOf(raw), size, monitor);
    browser::offerScreenshot(viewOf(raw), {monitor.data(), size.width, size.height});
}

void PageMonitor::nextLook() {
    look_.setScaling(nextScaling(look_.scaling()));
    lookChanged_ = true;
    browser::lookShown(scalingName(look_.scaling()));
}

}  // namespace vantimor
