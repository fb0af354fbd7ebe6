// The keyboard buffer: 15 keys, as the PC keeps them; further keys are dropped.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace vantimor {

// code 0 marks an extended key (cursor and function keys); scan then says which.
// Code 0 with scan 0 is the one-character key of code 0.
struct Key {
    std::uint8_t code = 0;
    std::uint8_t scan = 0;
};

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
