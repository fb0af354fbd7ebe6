#include "platform/pc.h"

#include <string>

#include "platform/clock.h"
#include "platform/decimal.h"
#include "platform/graphics.h"
#include "platform/text.h"

namespace vantimor {

namespace {

constexpr const char* moduleName = "VANTIMOR";
constexpr std::size_t maxEchoedText = 4096;

bool inGraphicsMode(const Adapter& a) { return a.spec->graphics; }

}  // namespace

EmulatedPc::EmulatedPc(PcHost& host) : host_(host) { graphics::enterMode(adapter_, 0); }

void EmulatedPc::setDisplayMode(int mode) {
    graphics::enterMode(adapter_, mode);
    graphicsLine_.clear();
}
void EmulatedPc::setPages(int activePage, int visiblePage) { graphics::selectPages(adapter_, activePage, visiblePage); }
void EmulatedPc::clearScreen() { graphics::clearActivePage(adapter_); }
void EmulatedPc::setPaletteEntry(int attribute, std::int32_t colour) { graphics::setPalette(adapter_, attribute, colour); }
void EmulatedPc::setWorldWindow(Number x1, Number y1, Number x2, Number y2) {
    graphics::setWindow(adapter_, x1, y1, x2, y2);
}
void EmulatedPc::setPixel(Number x, Number y, int colour) { graphics::plotPixel(adapter_, x, y, colour); }
int EmulatedPc::readPixel(Number x, Number y) { return graphics::pixelAt(adapter_, x, y); }
void EmulatedPc::drawLine(Number x1, Number y1, Number x2, Number y2, int colour) {
    graphics::drawLine(adapter_, x1, y1, x2, y2, colour);
}
void EmulatedPc::drawLineTo(Number x, Number y, int colour) { graphics::drawLineTo(adapter_, x, y, colour); }
void EmulatedPc::fillBox(Number x1, Number y1, Number x2, Number y2, int colour) {
    graphics::fillBox(adapter_, x1, y1, x2, y2, colour);
}
void EmulatedPc::floodFill(Number x, Number y, int colour, int border) {
    graphics::floodFill(adapter_, x, y, colour, border);
}
void EmulatedPc::tileFill(Number x, Number y, const Text& tile, int border) {
    graphics::tileFill(adapter_, x, y, tile, border);
}
void EmulatedPc::waitVerticalRetrace() {
    beginEpoch(adapter_);
    host_.awaitRetrace(*this);
}

void EmulatedPc::setTextSize(int columns, int rows) { text::setTextSize(adapter_, columns, rows); }
void EmulatedPc::setTextColor(int foreground, int background) {
    text::setTextColor(adapter_, foreground, background);
}
void EmulatedPc::moveCursor(int row, int column) { text::moveCursor(adapter_, row, column); }
void EmulatedPc::printLine(const Text& line) {
    text::print(adapter_, line, true);
    echoGraphicsText(line, true);
}
void EmulatedPc::printNumber(Number value) {
    const std::string s = text::formatNumber(value);
    text::print(adapter_, s, false);
    echoGraphicsText(s, false);
}
void EmulatedPc::printNumberLine(Number value) {
    const std::string s = text::formatNumber(value);
    text::print(adapter_, s, true);
    echoGraphicsText(s, true);
}

Text EmulatedPc::readKeyWait() {
    while (!hasKey()) {
        beginEpoch(adapter_);
        if (!host_.awaitKey(*this)) endProgram();  // the input has ended
    }
    return Text(1, static_cast<char>(popKey(keys_)->code));
}

Text EmulatedPc::readKeyNow() {
    const std::optional<Key> key = popKey(keys_);
    return key ? keyText(*key) : Text();
}

float EmulatedPc::secondsSinceMidnight() { return clockReading(ticksAt(host_.timeOfDay())); }

void EmulatedPc::endProgram(Outcome outcome) {
    flushGraphicsText();
    if (adapter_.spec->mode != 0) graphics::enterMode(adapter_, 0);
    throw ProgramEnd{outcome == Outcome::normal ? 0 : 1};
}

void EmulatedPc::flushGraphicsText() {
    if (inGraphicsMode(adapter_)) {
        std::size_t start = 0;
        while (start < graphicsLine_.size()) {
            std::size_t end = graphicsLine_.find('\n', start);
            if (end == std::string::npos) end = graphicsLine_.size();
            host_.writeError(std::string_view(graphicsLine_).substr(start, end - start));
            start = end + 1;
        }
    }
    graphicsLine_.clear();
}

bool EmulatedPc::typeKey(Key key) { return pushKey(keys_, key); }

void EmulatedPc::reportFatal(const PcFault& fault, std::uint32_t operations) {
    std::string report = fault.message + " in module " + moduleName + " at address ";
    decimal::appendHex4(report, 0x0F1Cu);
    report += ':';
    decimal::appendHex4(report, operations * 3u);
    flushGraphicsText();  // what the program printed before the fault, then the report
    text::newLine(adapter_);
    text::print(adapter_, report, true);
    host_.writeError(report);
    if (!host_.inputOrOutputRedirected()) {
        text::newLine(adapter_);
        text::print(adapter_, "Hit any key to return to system", false);
        clearKeys(keys_);
        while (!hasKey() && host_.awaitKey(*this)) {
        }
        popKey(keys_);
        text::newLine(adapter_);
    }
    endProgram(Outcome::faultFound);
}

void EmulatedPc::echoGraphicsText(const std::string& s, bool lineEnd) {
    if (!inGraphicsMode(adapter_)) return;
    graphicsLine_ += s;
    if (lineEnd) graphicsLine_ += '\n';
    if (graphicsLine_.size() > maxEchoedText)
        graphicsLine_.erase(0, graphicsLine_.size() - maxEchoedText);
}

namespace {

// Counts the program's calls: the fatal error report's address tells where
// in the run the fault came.
class CallCounter final : public Relay<CallCounter> {
public:
    using Relay::Relay;
    std::uint32_t count() const { return count_; }

    template <Call C, class Make, class Arguments>
    auto relay(Make make, const Arguments&) {
        if constexpr (C != Call::endProgram) ++count_;
        return make();
    }

private:
    std::uint32_t count_ = 0;
};

}  // namespace

int runProgram(EmulatedPc& pc, Display& display, Console& console,
               const std::function<void(Display&, Console&)>& program,
               const std::function<void(const PcFault&)>& onFatal) {
    CallCounter counted(display, console);
    try {
        try {
            program(counted, counted);
            pc.endProgram();  // a program that returns has ended normally
        } catch (const PcFault& fault) {
            if (onFatal) onFatal(fault);
            pc.reportFatal(fault, counted.count());
        }
    } catch (const ProgramEnd& end) {
        return end.status;
    }
}

}  // namespace vantimor
