// Any bytes as a trace for rerun, seeded with real sessions: refused (2), a
// difference (1) or a match, never a crash or a hang. A trace that reruns to
// exit 0 writes a trace that reruns to exit 0 and writes itself again; its
// messages are printable and short.
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "headless/commands.h"

namespace {

using namespace vantimor::headless;

struct Rerun {
    int status;
    std::string trace, errors;
};

Rerun rerunOf(const std::string& text) {
    std::istringstream in(text);
    std::ostringstream out, err;
    const RerunArguments arguments{"-", "-", "", {}};  // from standard input, to standard output
    const int status = rerunCommand(arguments, {in, out, err});
    return {status, out.str(), err.str()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Rerun first = rerunOf(std::string(reinterpret_cast<const char*>(data), size));
    if (first.status < 0 || first.status > 2) std::abort();
    if (first.status == 2 && first.errors.find("vantimor-headless: ") != 0) std::abort();  // refused, and said why
    // Messages quote the input short and escaped: no raw byte reaches the terminal.
    std::size_t lineLength = 0;
    for (const char c : first.errors) {
        lineLength = c == '\n' ? 0 : lineLength + 1;
        if ((c != '\n' && (c < ' ' || c > '~')) || lineLength > 1024) std::abort();
    }
    if (first.status == 0) {  // every line matched
        const Rerun again = rerunOf(first.trace);
        if (again.status != 0 || again.trace != first.trace) std::abort();
    }
    return 0;
}
