// The PC's time of day: an 18.2 Hz tick count since midnight, read out as
// hours, minutes, seconds and hundredths.
#pragma once

#include <cstdint>

namespace vantimor {

inline constexpr double timerHz = 1193182.0 / 65536.0;
inline constexpr std::int32_t ticksPerDay = 0x1800B0;  // where the count falls back to 0

// Ticks since midnight at a time of day in seconds (taken modulo 86400).
std::int32_t ticksAt(double secondsOfDay);
// What secondsSinceMidnight reads at that tick count.
float clockReading(std::int32_t ticks);

}  // namespace vantimor
