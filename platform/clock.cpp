#include "platform/clock.h"

#include <cmath>

namespace vantimor {

namespace {

constexpr std::int64_t timerInput = 1193182;  // the timer's input clock, Hz
constexpr std::int64_t timerDivisor = 65536;  // one tick every 65536 input cycles
constexpr double secondsPerDay = 86400.0;

// floor(t * 1193182 / 65536) without rounding on the way: the product is
// split into its rounded value and the exact error of that rounding.
std::int64_t exactTicks(double t) {
    const double product = t * static_cast<double>(timerInput);
    const double error = std::fma(t, static_cast<double>(timerInput), -product);
    double ticks = std::floor(product / static_cast<double>(timerDivisor));
    if (ticks * static_cast<double>(timerDivisor) == product && error < 0) ticks -= 1;
    return static_cast<std::int64_t>(ticks);
}

}  // namespace

std::int32_t ticksAt(double secondsOfDay) {
    if (!(secondsOfDay > 0)) return 0;  // negative, zero or NaN
    const double t = std::fmod(secondsOfDay, secondsPerDay);
    if (!(t >= 0)) return 0;  // an infinite time
    const std::int64_t ticks = exactTicks(t);
    return ticks >= ticksPerDay ? 0 : static_cast<std::int32_t>(ticks);
}

float clockReading(std::int32_t ticks) {
    if (ticks < 0 || ticks >= ticksPerDay) ticks = 0;
    // The time at the tick's start, truncated to whole hundredths.
    const std::int64_t hundredths = static_cast<std::int64_t>(ticks) * timerDivisor * 100 / timerInput;
    const std::int64_t hours = hundredths / 360000;
    const std::int64_t minutes = hundredths / 6000 % 60;
    const std::int64_t seconds = hundredths / 100 % 60;
    const std::int64_t rest = hundredths % 100;
    const long double whole = static_cast<long double>((hours * 60 + minutes) * 60 + seconds);
    return static_cast<float>(whole + static_cast<long double>(rest) / 100.0L);
}

}  // namespace vantimor
