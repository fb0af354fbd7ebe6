// The page's side of the web host: what the C++ host asks of the browser.
// Implemented in browser.cpp with the page's JavaScript (page.mjs).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/keyboard.h"

namespace vantimor::browser {

// performance.now(): milliseconds, monotonic, sub-millisecond.
double nowMs();
// The browser's local time of day in seconds since midnight (with milliseconds).
double localTimeOfDay();

// Gives control back to the browser for at least `ms` milliseconds (0: one turn
// of its event loop).
void sleepMs(double ms);
// Counts a vertical retrace, for the page's figures.
void noteRetrace();
// Gives control back to the browser until a key has been typed on the page.
void waitForKeyEvent();
// The next key typed on the page, if any.
std::optional<Key> takeKey();

// Shows an RGB picture (3 bytes a pixel) on the page's canvas.
void present(const std::uint8_t* rgb, int width, int height);
// A line of the program's standard error, for the browser's console.
void consoleError(std::string_view line);

// Tells the page that the program has ended, and waits until the user asks
// for it to start again.
void announceEnd(int exitStatus);
void waitForRestart();

}  // namespace vantimor::browser
