// The keyboard: the PC's keys, and its buffer of 15 keys, as the PC keeps
// them; further keys are dropped.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vantimor {

// code 0 marks an extended key (cursor and function keys); scan then says which.
// Code 0 with scan 0 is the one-character key of code 0.
struct Key {
    std::uint8_t code = 0;
    std::uint8_t scan = 0;

    friend constexpr bool operator==(Key, Key) = default;
};

// The keys without a printable character, by the names that the hosts give
// them (a key script's names): their character code, or code 0 and the PC's
// scan code. Every host's keys are made from this table.
struct NamedKey {
    std::string_view name;
    Key key;
};

inline constexpr NamedKey namedKeys[] = {
    {"space", {32, 0}},   {"esc", {27, 0}},    {"enter", {13, 0}},  {"tab", {9, 0}},
    {"backspace", {8, 0}}, {"up", {0, 72}},     {"down", {0, 80}},   {"left", {0, 75}},
    {"right", {0, 77}},   {"home", {0, 71}},   {"end", {0, 79}},    {"pgup", {0, 73}},
    {"pgdn", {0, 81}},    {"ins", {0, 82}},    {"del", {0, 83}},    {"f1", {0, 59}},
    {"f2", {0, 60}},      {"f3", {0, 61}},     {"f4", {0, 62}},     {"f5", {0, 63}},
    {"f6", {0, 64}},      {"f7", {0, 65}},     {"f8", {0, 66}},     {"f9", {0, 67}},
    {"f10", {0, 68}},     {"f11", {0, 133}},   {"f12", {0, 134}},
};

constexpr std::optional<Key> findKey(std::string_view name) {
    for (const NamedKey& named : namedKeys)
        if (named.name == name) return named.key;
    return std::nullopt;
}

// For tables of keys: a name that is no key does not compile.
constexpr Key keyNamed(std::string_view name) { return findKey(name).value(); }

// What readKeyNow gives for a key: its character, or code 0 and the scan code.
inline std::string keyText(Key key) {
    if (key.code != 0 || key.scan == 0) return std::string(1, static_cast<char>(key.code));
    return std::string{'\0', static_cast<char>(key.scan)};
}

struct KeyBuffer {
    static constexpr int capacity = 15;
    std::array<Key, capacity> keys{};
    int head = 0;
    int count = 0;
};

bool pushKey(KeyBuffer& buffer, Key key);  // false: the buffer was full, the key is lost
std::optional<Key> popKey(KeyBuffer& buffer);
void clearKeys(KeyBuffer& buffer);

}  // namespace vantimor
