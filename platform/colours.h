// The PC's standard 16 colours, 0xRRGGBB: the text mode's, and the colours
// that most graphics modes start with.
#pragma once

#include <array>
#include <cstdint>

namespace vantimor {

inline constexpr std::array<std::uint32_t, 16> standardColours = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

}  // namespace vantimor
