// Placeholder until the clock lands.
#include "platform/clock.h"
namespace vantimor {
std::int32_t ticksAt(double) { return 0; }
float clockReading(std::int32_t) { return 0.0f; }
}  // namespace vantimor
