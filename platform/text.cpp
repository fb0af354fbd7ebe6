// Placeholder until the text console lands.
#include "platform/text.h"
namespace vantimor::text {
void setTextSize(Adapter&, int, int) {}
void setTextColor(Adapter&, int, int) {}
void moveCursor(Adapter&, int, int) {}
void print(Adapter&, const Text&, bool) {}
void newLine(Adapter&) {}
std::string formatNumber(Number) { return {}; }
}  // namespace vantimor::text
