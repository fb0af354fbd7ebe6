#include "platform/keyboard.h"

namespace vantimor {

bool pushKey(KeyBuffer& buffer, Key key) {
    if (buffer.count == KeyBuffer::capacity) return false;
    buffer.keys[(buffer.head + buffer.count) % KeyBuffer::capacity] = key;
    ++buffer.count;
    return true;
}

std::optional<Key> popKey(KeyBuffer& buffer) {
    if (buffer.count == 0) return std::nullopt;
    const Key key = buffer.keys[buffer.head];
    buffer.head = (buffer.head + 1) % KeyBuffer::capacity;
    --buffer.count;
    return key;
}

void clearKeys(KeyBuffer& buffer) {
    buffer.head = 0;
    buffer.count = 0;
}

}  // namespace vantimor
