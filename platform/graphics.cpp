// Placeholder until the graphics operations land.
#include "platform/graphics.h"
#include "platform/fault.h"
namespace vantimor::graphics {
void enterMode(Adapter& a, int mode) {
    const ModeSpec* spec = findMode(mode);
    if (!spec) raiseFault(illegalFunctionCall);
    a.spec = spec;
}
void selectPages(Adapter&, int, int) {}
void clearActivePage(Adapter&) {}
void setPalette(Adapter&, int, std::int32_t) {}
void setWindow(Adapter&, Number, Number, Number, Number) {}
int reduceColour(const ModeSpec&, int colour) { return colour; }
PixelPoint toPixel(const Adapter&, Number x, Number y) { return {x.value, y.value}; }
void plotPixel(Adapter&, Number, Number, int) {}
int pixelAt(Adapter&, Number, Number) { return 0; }
void drawLine(Adapter&, Number, Number, Number, Number, int) {}
void drawLineTo(Adapter&, Number, Number, int) {}
void fillBox(Adapter&, Number, Number, Number, Number, int) {}
void floodFill(Adapter&, Number, Number, int, int) {}
void tileFill(Adapter&, Number, Number, const Text&, int) {}
std::uint32_t attributeRgb(const Adapter&, int) { return 0; }
}  // namespace vantimor::graphics
