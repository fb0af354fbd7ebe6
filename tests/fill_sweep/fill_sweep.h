// Runs the demo's own frame code tick by tick of the PC clock and watches
// every fill: a fill that paints a pixel outside the box of its face's four
// corners has escaped its outline.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vantimor::sweep {

// One stay in a mode: menu key 1 to 7, fill style, zoom (aspect setting "1:1").
struct Combination {
    int menuIndex = 0;  // into ModeTable
    std::int16_t fillMode = 2;
    std::int16_t zoom = 64;
};

// The frames of a stretch of elapsed clock time: the frame the demo draws at
// each tick from firstTick on, `stride` ticks apart, `frames` of them, in a
// stay in the mode entered at tick entryTick of the day.
struct Stretch {
    std::int32_t entryTick = 0;
    std::int32_t firstTick = 0;
    std::int32_t stride = 1;
    std::int32_t frames = 1;
};

struct Leak {
    std::int32_t tick = 0;  // since the mode was entered
    float elapsed = 0;     // the clock's reading, seconds since the mode was entered
    float pitchAngle = 0;
    bool tiled = false;    // tileFill, else floodFill
    long pixelsOutside = 0;
    bool guardFired = false;
};

// One session: the mode entered, then the frames of a stretch,
// until a leak or the guard's stop ends it.
struct Session {
    Combination combination;
    std::int32_t firstTick = 0;  // since the mode was entered
    std::int32_t frames = 0;
    long fills = 0;
    std::vector<Leak> leaks;   // at most one: a leak ends its session
    bool guardFired = false;   // the guard stopped the program
    std::uint64_t traceDigest = 0;  // FNV-1a of the call trace, when asked for
};

// The sessions that cover a stretch: a new one starts at the frame after one
// that a leak ended.
std::vector<Session> sweepStretch(const Combination& combination, const Stretch& stretch, bool digestTraces);

// The watch on its own: a flood fill below a sliver is a leak, a tile fill
// inside a square is not.
bool watchSeesALeak();

std::string describe(const Combination& combination);
std::string describe(const Combination& combination, const Leak& leak);

}  // namespace vantimor::sweep
