// The page's side of the web host: what the C++ host asks of the browser.
// Implemented in browser.cpp with the page's JavaScript (page.mjs).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "monitor/layout.h"
#include "monitor/resample.h"
#include "platform/keyboard.h"

namespace vantimor::browser {

// performance.now(): milliseconds, monotonic, sub-millisecond.
double nowMs();
// The browser's local time of day in seconds since midnight (with milliseconds).
double localTimeOfDay();

// Gives control back to the browser for at least `ms` milliseconds (0: one turn
// of its event loop).
void sleepMs(double ms);
// Counts a vertical retrace, for the page's figures, with the moment (nowMs)
// that the retrace pacing set for it.
void noteRetrace(double dueMs);
// Gives control back to the browser until something happens on the page: a
// key, a new size of the monitor, a request of the page, a restart.
void waitForPageEvent();
// The next key typed on the page, if any.
std::optional<Key> takeKey();

// What the page asks of the host besides keys (its own keys and buttons):
// stop ends the program (the page watches a trace instead); pause and play
// are a watched trace's.
enum class Request { none, screenshot, trace, look, stop, pause, play };
Request takeRequest();

// The monitor's area on the page, in device pixels.
Size monitorArea();
// Shows the picture (RGBA bytes, the size of `at`) at `at` in a monitor of
// `area`, black around it; only its part `changed` (relative to `at`) is new.
void present(const std::uint32_t* rgba, Area at, Area changed, Size area);
// Offers the mode's picture and the monitor picture (RGBA bytes) as PNG
// files, both in one download.
void offerScreenshot(ImageView mode, ImageView monitor);
// The look the page asks for: its address's ?scaling=, the last one shown,
// or empty for none.
std::string lookAsked();
// The look in force now, by name, for the page's control and address.
void lookShown(std::string_view name);
// The page asked for a look by a word that names none (`names` are the looks).
void lookRefused(std::string_view word, std::string_view names);
// The session's trace, which the page keeps compressed: a new one begins,
// more of its lines (whole, each with its newline), and the trace so far
// offered as a file to download, `ending` (lines) after it in that file only.
void beginTrace();
void appendTrace(std::string_view lines);
void offerTrace(std::string_view ending);
// A line of the program's standard error, for the browser's console.
void consoleError(std::string_view line);

// Watching a trace (watch_browser.cpp, in the watching build only).
// Whether the page has opened a trace to watch; `takeTrace` begins reading it.
bool traceOpened();
bool takeTrace();
// Up to `size` more bytes of the trace into `into`: how many, 0 at its end,
// -1 when it cannot be read. Waits for them.
int readTrace(char* into, std::size_t size);
// Gives control back to the browser until `dueMs` (nowMs) or something
// happens on the page, whichever comes first.
void waitUntilMs(double dueMs);
// The watched session has reached its time `seconds` at a retrace.
void watchRetraced(double seconds);
// How the watching ended: the whole trace matched and the program ended
// with `exitStatus`; a difference at `line`; or a trace that is none
// (`line` 0: nothing to name).
void watchEnded(int exitStatus);
void watchDiffered(int line, std::string_view message);
void watchRefused(int line, std::string_view message);

// Tells the page that the program has ended.
void announceEnd(int exitStatus);
// Whether the user has asked for the program to start again.
bool takeRestart();

}  // namespace vantimor::browser
