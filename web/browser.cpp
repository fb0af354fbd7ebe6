#include "web/browser.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>

// The page hands its bridge to the module as Module.page (see page.mjs).

EM_JS(double, vantimor_local_time_of_day, (), {
    const d = new Date();
    return ((d.getHours() * 60 + d.getMinutes()) * 60 + d.getSeconds()) + d.getMilliseconds() / 1000;
});

EM_ASYNC_JS(void, vantimor_wait_for_page_event, (), { await Module.page.nextEvent(); });

EM_JS(void, vantimor_note_retrace, (double due), { Module.page.retraced(due); });

EM_JS(int, vantimor_take_key, (), { return Module.page.takeKey(); });

EM_JS(int, vantimor_take_request, (), { return Module.page.takeRequest(); });

EM_JS(int, vantimor_monitor_width, (), { return Module.page.monitorArea().width; });
EM_JS(int, vantimor_monitor_height, (), { return Module.page.monitorArea().height; });

EM_JS(void, vantimor_present, (const std::uint32_t* rgba, const int* rects), {
    const r = HEAP32.subarray(rects >> 2, (rects >> 2) + 10);
    Module.page.present(HEAPU8.buffer, rgba, { x: r[0], y: r[1], width: r[2], height: r[3] },
                        { x: r[4], y: r[5], width: r[6], height: r[7] }, { width: r[8], height: r[9] });
});

EM_JS(void, vantimor_offer_screenshot, (const std::uint32_t* rgba, int width, int height,
                                       const std::uint32_t* monitor, int monitorWidth, int monitorHeight), {
    Module.page.offerScreenshot({ rgba: HEAPU8.slice(rgba, rgba + width * height * 4), width, height },
                                { rgba: HEAPU8.slice(monitor, monitor + monitorWidth * monitorHeight * 4),
                                  width: monitorWidth, height: monitorHeight });
});

// Words between the page and the host as UTF-8 bytes; the page's own
// word is cut at 256 bytes (a look's name is far shorter).
EM_JS(int, vantimor_look_asked_length, (), {
    return Math.min(new TextEncoder().encode(Module.page.lookAsked()).length, 256);
});
EM_JS(void, vantimor_look_asked, (char* text, int size), {
    HEAPU8.set(new TextEncoder().encode(Module.page.lookAsked()).subarray(0, size), text);
});
EM_JS(void, vantimor_look_shown, (const char* name, int length), {
    Module.page.lookShown(new TextDecoder().decode(HEAPU8.subarray(name, name + length)));
});
EM_JS(void, vantimor_look_refused, (const char* word, int wordLength, const char* names, int namesLength), {
    const text = (at, length) => new TextDecoder().decode(HEAPU8.subarray(at, at + length));
    Module.page.lookRefused(text(word, wordLength), text(names, namesLength));
});

EM_JS(void, vantimor_begin_trace, (), { Module.page.beginTrace(); });

EM_JS(void, vantimor_append_trace, (const char* text, std::size_t length), {
    Module.page.appendTrace(HEAPU8.slice(text, text + length));
});

EM_JS(void, vantimor_offer_trace, (const char* ending, std::size_t length), {
    Module.page.offerTrace(HEAPU8.slice(ending, ending + length));
});

EM_JS(void, vantimor_console_error, (const char* text, int length), {
    // The PC's bytes stand for themselves, one character each.
    let line = "";
    for (let i = 0; i < length; ++i) line += String.fromCharCode(HEAPU8[text + i]);
    Module.page.reportError(line);
});

EM_JS(void, vantimor_announce_end, (int exitStatus), { Module.page.ended(exitStatus); });

EM_JS(int, vantimor_take_restart, (), { return Module.page.takeRestart(); });

namespace vantimor::browser {

double nowMs() { return emscripten_get_now(); }

double localTimeOfDay() { return vantimor_local_time_of_day(); }

void sleepMs(double ms) {
    emscripten_sleep(static_cast<unsigned>(std::lround(std::clamp(ms, 0.0, 60000.0))));
}

void noteRetrace(double dueMs) { vantimor_note_retrace(dueMs); }

void waitForPageEvent() { vantimor_wait_for_page_event(); }

std::optional<Key> takeKey() {
    const int packed = vantimor_take_key();
    if (packed < 0) return std::nullopt;
    return Key{static_cast<std::uint8_t>(packed & 0xFF), static_cast<std::uint8_t>(packed >> 8)};
}

Request takeRequest() {
    const int code = vantimor_take_request();  // in the order of Request
    return code > 0 && code <= static_cast<int>(Request::play) ? static_cast<Request>(code) : Request::none;
}

Size monitorArea() { return {vantimor_monitor_width(), vantimor_monitor_height()}; }

void present(const std::uint32_t* rgba, Area at, Area changed, Size area) {
    const int rects[] = {at.left,      at.top,          at.width(),       at.height(), changed.left,
                         changed.top,  changed.width(), changed.height(), area.width,  area.height};
    vantimor_present(rgba, rects);
}

void offerScreenshot(ImageView mode, ImageView monitor) {
    vantimor_offer_screenshot(mode.pixels, mode.width, mode.height, monitor.pixels, monitor.width, monitor.height);
}

std::string lookAsked() {
    std::string text(static_cast<std::size_t>(vantimor_look_asked_length()), '\0');
    vantimor_look_asked(text.data(), static_cast<int>(text.size()));
    return text;
}

void lookShown(std::string_view name) { vantimor_look_shown(name.data(), static_cast<int>(name.size())); }

void lookRefused(std::string_view word, std::string_view names) {
    vantimor_look_refused(word.data(), static_cast<int>(word.size()), names.data(), static_cast<int>(names.size()));
}

void beginTrace() { vantimor_begin_trace(); }

void appendTrace(std::string_view lines) { vantimor_append_trace(lines.data(), lines.size()); }

void offerTrace(std::string_view ending) { vantimor_offer_trace(ending.data(), ending.size()); }

void consoleError(std::string_view line) {
    vantimor_console_error(line.data(), static_cast<int>(line.size()));
}

void announceEnd(int exitStatus) { vantimor_announce_end(exitStatus); }

bool takeRestart() { return vantimor_take_restart() != 0; }

}  // namespace vantimor::browser
