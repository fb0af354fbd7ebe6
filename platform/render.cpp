// Placeholder until rendering lands.
#include "platform/render.h"
namespace vantimor {
void renderScreen(const Adapter& a, RgbImage& out) {
    out.width = a.spec->width;
    out.height = a.spec->height;
    out.rgb.assign(static_cast<std::size_t>(out.width) * out.height * 3, 0);
}
}  // namespace vantimor
