// A scripted stand-in for the PC: records every call the program makes, with
// its arguments, and answers from a script.
#pragma once

#include <cstdio>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "app/program_state.h"
#include "platform/console.h"
#include "platform/display.h"
#include "platform/fault.h"

namespace vantimor::testing {

// Thrown when the script has no answer left: the session is over.
struct ScriptEnd {};

// Integers as written, reals with 17 significant digits and always a point or
// exponent, texts quoted with escapes: bit-exact and easy to read.
inline std::string show(Number n) {
    char buffer[40];
    if (n.integer) {
        std::snprintf(buffer, sizeof buffer, "%lld", static_cast<long long>(n.value));
        return buffer;
    }
    std::snprintf(buffer, sizeof buffer, "%.17g", n.value);
    std::string s = buffer;
    if (s.find_first_of(".en") == std::string::npos) s += ".0";
    return s;
}

inline std::string show(const Text& t) {
    std::string s = "\"";
    for (const char ch : t) {
        const auto c = static_cast<unsigned char>(ch);
        if (c >= 32 && c < 127 && c != '"' && c != '\\') {
            s += ch;
        } else {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\x%02x", c);
            s += buffer;
        }
    }
    return s + "\"";
}

inline std::string hex(const Text& t) {
    std::string s;
    for (const char ch : t) {
        char buffer[4];
        std::snprintf(buffer, sizeof buffer, "%02x", static_cast<unsigned char>(ch));
        s += buffer;
    }
    return s;
}

inline int topColourOf(int mode) {
    switch (mode) {
        case 1: return 3;
        case 2:
        case 11: return 1;
        default: return 15;
    }
}

class FakePc final : public Display, public Console {
public:
    std::vector<std::string> calls;
    std::deque<float> clock;         // one reading a call; the last one repeats
    float lastReading = 0.0f;
    std::deque<Text> waitKeys;       // readKeyWait: empty ends the script
    // readKeyNow, one a frame. Empty ends the script at the end of a frame, so
    // n entries give n + 1 frames.
    std::deque<Text> nowKeys;
    std::deque<int> pixelReads;      // readPixel away from the probe pixel; 0 when empty
    int mode = 0;

    void noKeys(int frames) {
        for (int i = 0; i < frames; ++i) nowKeys.push_back(Text());
    }

    void setDisplayMode(int m) override {
        mode = m;
        record("setDisplayMode", {show(m)});
    }
    void setPages(int a, int v) override { record("setPages", {show(a), show(v)}); }
    void clearScreen() override { record("clearScreen", {}); }
    void setPaletteEntry(int a, std::int32_t c) override { record("setPaletteEntry", {show(a), show(c)}); }
    void setWorldWindow(Number x1, Number y1, Number x2, Number y2) override {
        record("setWorldWindow", {show(x1), show(y1), show(x2), show(y2)});
    }
    void setPixel(Number x, Number y, int c) override { record("setPixel", {show(x), show(y), show(c)}); }
    int readPixel(Number x, Number y) override {
        record("readPixel", {show(x), show(y)});
        // The colour probe reads back the mode's top colour.
        if (x.integer && y.integer && x.value == 0 && y.value == 0) return topColourOf(mode);
        if (pixelReads.empty()) return 0;
        const int value = pixelReads.front();
        pixelReads.pop_front();
        return value;
    }
    void drawLine(Number x1, Number y1, Number x2, Number y2, int c) override {
        record("drawLine", {show(x1), show(y1), show(x2), show(y2), show(c)});
    }
    void drawLineTo(Number x, Number y, int c) override { record("drawLineTo", {show(x), show(y), show(c)}); }
    void fillBox(Number x1, Number y1, Number x2, Number y2, int c) override {
        record("fillBox", {show(x1), show(y1), show(x2), show(y2), show(c)});
    }
    void floodFill(Number x, Number y, int c, int b) override {
        record("floodFill", {show(x), show(y), show(c), show(b)});
    }
    void tileFill(Number x, Number y, const Text& tile, int b) override {
        record("tileFill", {show(x), show(y), hex(tile), show(b)});
    }
    void waitVerticalRetrace() override { record("waitVerticalRetrace", {}); }

    void setTextSize(int c, int r) override { record("setTextSize", {show(c), show(r)}); }
    void setTextColor(int f, int b) override { record("setTextColor", {show(f), show(b)}); }
    void moveCursor(int r, int c) override { record("moveCursor", {show(r), show(c)}); }
    void printLine(const Text& t) override { record("printLine", {show(t)}); }
    void printNumber(Number v) override { record("printNumber", {show(v)}); }
    void printNumberLine(Number v) override { record("printNumberLine", {show(v)}); }
    Text readKeyWait() override {
        record("readKeyWait", {});
        return next(waitKeys);
    }
    Text readKeyNow() override {
        record("readKeyNow", {});
        return next(nowKeys);
    }
    float secondsSinceMidnight() override {
        record("secondsSinceMidnight", {});
        if (!clock.empty()) {
            lastReading = clock.front();
            clock.pop_front();
        }
        return lastReading;
    }
    [[noreturn]] void endProgram(Outcome outcome) override {
        record("endProgram", {outcome == Outcome::normal ? "normal" : "faultFound"});
        throw ProgramEnd{outcome == Outcome::normal ? 0 : 1};
    }

    // Calls with the given name, in order.
    std::vector<std::string> named(const std::string& op) const {
        std::vector<std::string> out;
        for (const std::string& c : calls)
            if (c.compare(0, op.size() + 1, op + "(") == 0) out.push_back(c);
        return out;
    }
    std::size_t count(const std::string& op) const { return named(op).size(); }
    // Index of the first call at or after `from` that begins with `prefix`; calls.size() if none.
    std::size_t find(const std::string& prefix, std::size_t from = 0) const {
        for (std::size_t i = from; i < calls.size(); ++i)
            if (calls[i].compare(0, prefix.size(), prefix) == 0) return i;
        return calls.size();
    }
    std::vector<std::string> slice(std::size_t from, std::size_t to) const {
        return {calls.begin() + static_cast<std::ptrdiff_t>(from), calls.begin() + static_cast<std::ptrdiff_t>(to)};
    }

private:
    void record(const char* op, const std::vector<std::string>& args) {
        std::string s = op;
        s += "(";
        for (std::size_t i = 0; i < args.size(); ++i) s += (i ? "," : "") + args[i];
        calls.push_back(s + ")");
    }
    static Text next(std::deque<Text>& script) {
        if (script.empty()) throw ScriptEnd{};
        Text key = script.front();
        script.pop_front();
        return key;
    }
};

// How a scripted run ended: -1 when the script ran out, else the exit status.
inline int runScripted(const std::function<void()>& run) {
    try {
        run();
    } catch (const ScriptEnd&) {
        return -1;
    } catch (const ProgramEnd& end) {
        return end.status;
    }
    return -2;
}

struct ProgramFixture {
    FakePc pc;
    Platform platform{pc, pc};
    ProgramState state = startingState();
};

}  // namespace vantimor::testing
