// What the host's keyboard gives the emulated PC. Characters come from the
// host's text input (so every layout types its own characters); the keys
// without a character come as key presses, named here by HostKey. No SDL here:
// window.cpp names the host's key codes.
#pragma once

#include <optional>
#include <string_view>

#include "platform/keyboard.h"

namespace vantimor::desktop {

enum class HostKey {
    escape, enter, tab, backspace,
    up, down, left, right, home, end, pageUp, pageDown, insert, del,
    f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12,
};

// The PC key of a key press: a character code, or code 0 and the scan code.
Key pcKey(HostKey key);

// The PC key of a text input event: the character when the text is a single
// code point of Latin-1 (up to 255), else none. Control characters are not
// text input; they come as key presses.
std::optional<Key> textKey(std::string_view utf8);

}  // namespace vantimor::desktop
