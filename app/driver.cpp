// Placeholder until the program lands.
#include "app/vantimor.h"
namespace vantimor {
void runVantimor(Display&, Console& console) { console.endProgram(); }
}  // namespace vantimor
