#include "desktop/keys.h"

#include <cstdint>

namespace vantimor::desktop {

namespace {

struct KeyEntry {
    HostKey host;
    Key pc;
};

constexpr Key extended(std::uint8_t scan) { return Key{0, scan}; }

constexpr KeyEntry keyTable[] = {
    {HostKey::escape, {27, 0}},    {HostKey::enter, {13, 0}},
    {HostKey::tab, {9, 0}},        {HostKey::backspace, {8, 0}},
    {HostKey::up, extended(72)},   {HostKey::down, extended(80)},
    {HostKey::left, extended(75)}, {HostKey::right, extended(77)},
    {HostKey::home, extended(71)}, {HostKey::end, extended(79)},
    {HostKey::pageUp, extended(73)}, {HostKey::pageDown, extended(81)},
    {HostKey::insert, extended(82)}, {HostKey::del, extended(83)},
    {HostKey::f1, extended(59)},   {HostKey::f2, extended(60)},
    {HostKey::f3, extended(61)},   {HostKey::f4, extended(62)},
    {HostKey::f5, extended(63)},   {HostKey::f6, extended(64)},
    {HostKey::f7, extended(65)},   {HostKey::f8, extended(66)},
    {HostKey::f9, extended(67)},   {HostKey::f10, extended(68)},
    {HostKey::f11, extended(133)}, {HostKey::f12, extended(134)},
};

}  // namespace

Key pcKey(HostKey key) {
    for (const KeyEntry& entry : keyTable)
        if (entry.host == key) return entry.pc;
    return {};
}

std::optional<Key> textKey(std::string_view utf8) {
    if (utf8.empty()) return std::nullopt;
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(utf8[i]); };
    std::uint32_t code = 0;
    if (utf8.size() == 1 && byte(0) < 0x80) {
        code = byte(0);
    } else if (utf8.size() == 2 && (byte(0) & 0xE0) == 0xC0 && (byte(1) & 0xC0) == 0x80) {
        code = (byte(0) & 0x1Fu) << 6 | (byte(1) & 0x3Fu);
        if (code < 0x80 || code > 0xFF) return std::nullopt;  // overlong, or beyond Latin-1
    } else {
        return std::nullopt;  // longer forms are all above 255
    }
    if (code < 0x20 || code == 0x7F) return std::nullopt;
    return Key{static_cast<std::uint8_t>(code), 0};
}

}  // namespace vantimor::desktop
