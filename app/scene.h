// The built-in scene tables and the settings that last the whole run.
#pragma once

#include <array>
#include <cstdint>

namespace vantimor {

// 8 x 8 ordered-dither thresholds; entry i is row i / 8, position i % 8.
using ThresholdMatrix = std::array<std::int16_t, 64>;

struct ModelPoint {
    float x, y, z;
};
using CubeVertices = std::array<ModelPoint, 8>;

// Corner indices in order around the face, wound so that
// (c1 - c0) x (c2 - c0) points into the cube.
using CubeFace = std::array<std::int16_t, 4>;
using CubeFaces = std::array<CubeFace, 6>;

inline constexpr ThresholdMatrix builtInThresholdMatrix = {
    0,  48, 12, 60, 3,  51, 15, 63,  //
    32, 16, 44, 28, 35, 19, 47, 31,  //
    8,  56, 4,  52, 11, 59, 7,  55,  //
    40, 24, 36, 20, 43, 27, 39, 23,  //
    2,  50, 14, 62, 1,  49, 13, 61,  //
    34, 18, 46, 30, 33, 17, 45, 29,  //
    10, 58, 6,  54, 9,  57, 5,  53,  //
    42, 26, 38, 22, 41, 25, 37, 21,
};

inline constexpr CubeVertices builtInCubeVertices = {{
    {-1.0f, -1.0f, -1.0f},
    {1.0f, -1.0f, -1.0f},
    {1.0f, 1.0f, -1.0f},
    {-1.0f, 1.0f, -1.0f},
    {-1.0f, -1.0f, 1.0f},
    {1.0f, -1.0f, 1.0f},
    {1.0f, 1.0f, 1.0f},
    {-1.0f, 1.0f, 1.0f},
}};

inline constexpr CubeFaces builtInCubeFaces = {{
    {0, 1, 2, 3},  // z = -1
    {7, 6, 5, 4},  // z = 1
    {3, 2, 6, 7},  // y = 1
    {0, 4, 5, 1},  // y = -1
    {2, 1, 5, 6},  // x = 1
    {0, 3, 7, 4},  // x = -1
}};

struct SceneTables {
    ThresholdMatrix thresholdMatrix{};
    CubeVertices cubeVertices{};
    CubeFaces cubeFaces{};
};

SceneTables loadSceneTables();

// Kept across every return to the menu and every mode entry.
struct ViewSettings {
    std::int16_t aspectSetting = 1;  // index into aspectNames
    std::int16_t zoom = 64;          // view half-height is zoom / 16
    std::int16_t fillMode = 2;       // 0 outlines, 1 solid, 2 dithered
};

// The chosen display mode: the menu fills the first three fields, the mode
// set-up the others.
struct ModeInfo {
    std::int16_t modeNumber = 0;  // 0: no mode chosen / the menu is wanted
    std::int16_t displayLines = 0;
    bool paged = false;
    std::int16_t colorCount = 0;
    std::int16_t maxColor = 0;
    float aspectFactor = 1.0f;
};

}  // namespace vantimor
