// The page's side of watching a trace (watch.mjs).
#include <emscripten.h>

#include "web/browser.h"

EM_JS(int, vantimor_trace_opened, (), { return Module.page.traceOpened(); });
EM_JS(int, vantimor_take_trace, (), { return Module.page.takeTrace(); });

EM_ASYNC_JS(int, vantimor_read_trace, (char* into, int size), {
    const bytes = await Module.page.readTrace(size);
    if (!bytes) return -1;
    HEAPU8.set(bytes, into);
    return bytes.length;
});

EM_ASYNC_JS(void, vantimor_wait_until, (double due), { await Module.page.waitUntil(due); });

EM_JS(void, vantimor_watch_retraced, (double seconds), { Module.page.watchRetraced(seconds); });

EM_JS(void, vantimor_watch_ended, (int kind, int value, const char* message, int length), {
    Module.page.watchEnded(["end", "difference", "refused"][kind], value,
                           new TextDecoder().decode(HEAPU8.subarray(message, message + length)));
});

namespace vantimor::browser {

namespace {
enum Ending { end, difference, refused };
}  // namespace

bool traceOpened() { return vantimor_trace_opened() != 0; }

bool takeTrace() { return vantimor_take_trace() != 0; }

int readTrace(char* into, std::size_t size) { return vantimor_read_trace(into, static_cast<int>(size)); }

void waitUntilMs(double dueMs) { vantimor_wait_until(dueMs); }

void watchRetraced(double seconds) { vantimor_watch_retraced(seconds); }

void watchEnded(int exitStatus) { vantimor_watch_ended(end, exitStatus, "", 0); }

void watchDiffered(int line, std::string_view message) {
    vantimor_watch_ended(difference, line, message.data(), static_cast<int>(message.size()));
}

void watchRefused(int line, std::string_view message) {
    vantimor_watch_ended(refused, line, message.data(), static_cast<int>(message.size()));
}

}  // namespace vantimor::browser
