// The key script of `run`: one "TIME KEY" line a key, typed at virtual TIME
// seconds after the start.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "platform/keyboard.h"
#include "trace/reader.h"

namespace vantimor::headless {

struct ScriptedKey {
    double time = 0;  // seconds after the start
    Key key;
};

using trace::latestTime;
using trace::latestTimeText;

// A plain decimal number: digits, optionally a point and more digits (".5" and
// "5." too); no sign, no exponent. Of any number of digits, read as the
// nearest double: one too large for a double is infinity, one too small 0.
std::optional<double> parseDecimal(std::string_view text);

// Two plain decimal numbers (as parseDecimal takes them) compared exactly, as
// written rather than as rounded: less than 0, 0 or more than 0 as a < b, a == b,
// a > b.
int compareDecimals(std::string_view a, std::string_view b);

// The key of a KEY field, or nothing for a name that is no key.
std::optional<Key> parseKeyName(std::string_view name);

// Throws LineError for the first line that is refused.
std::vector<ScriptedKey> parseKeyScript(std::string_view script);

}  // namespace vantimor::headless
