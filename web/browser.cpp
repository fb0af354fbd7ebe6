#include "web/browser.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>

// The page hands its bridge to the module as Module.page (see page.mjs).

EM_JS(double, vantimor_local_time_of_day, (), {
    const d = new Date();
    return ((d.getHours() * 60 + d.getMinutes()) * 60 + d.getSeconds()) + d.getMilliseconds() / 1000;
});

EM_ASYNC_JS(void, vantimor_wait_for_key_event, (), { await Module.page.nextKeyEvent(); });

EM_JS(void, vantimor_note_retrace, (), { Module.page.retraced(); });

EM_JS(int, vantimor_take_key, (), { return Module.page.takeKey(); });

EM_JS(void, vantimor_present, (const std::uint8_t* rgb, int width, int height), {
    Module.page.present(HEAPU8.subarray(rgb, rgb + width * height * 3), width, height);
});

EM_JS(void, vantimor_console_error, (const char* text, int length), {
    // The PC's bytes stand for themselves, one character each.
    let line = "";
    for (let i = 0; i < length; ++i) line += String.fromCharCode(HEAPU8[text + i]);
    Module.page.reportError(line);
});

EM_JS(void, vantimor_announce_end, (int exitStatus), { Module.page.ended(exitStatus); });

EM_ASYNC_JS(void, vantimor_wait_for_restart, (), { await Module.page.restartRequested(); });

namespace vantimor::browser {

double nowMs() { return emscripten_get_now(); }

double localTimeOfDay() { return vantimor_local_time_of_day(); }

void sleepMs(double ms) {
    emscripten_sleep(static_cast<unsigned>(std::lround(std::clamp(ms, 0.0, 60000.0))));
}

void noteRetrace() { vantimor_note_retrace(); }

void waitForKeyEvent() { vantimor_wait_for_key_event(); }

std::optional<Key> takeKey() {
    const int packed = vantimor_take_key();
    if (packed < 0) return std::nullopt;
    return Key{static_cast<std::uint8_t>(packed & 0xFF), static_cast<std::uint8_t>(packed >> 8)};
}

void present(const std::uint8_t* rgb, int width, int height) { vantimor_present(rgb, width, height); }

void consoleError(std::string_view line) {
    vantimor_console_error(line.data(), static_cast<int>(line.size()));
}

void announceEnd(int exitStatus) { vantimor_announce_end(exitStatus); }

void waitForRestart() { vantimor_wait_for_restart(); }

}  // namespace vantimor::browser
