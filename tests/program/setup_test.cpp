// Mode set-up and the dither tiles.
#include <gtest/gtest.h>

#include "program/fake_pc.h"
#include "setup/mode_setup.h"
#include "setup/tiles.h"

namespace vantimor::testing {
namespace {

struct AspectCase {
    std::int16_t setting, displayLines;
    double factor;
};

// The literals are single-precision results widened to double, which is exact, so no tolerance is
// needed. Setting 1 gives 480 / lines, for example 480 / 350 = 1.3714286; settings 0, 2 and 3 give
// 1, 4/3 and 16/9.
TEST(AspectFactor, BitForBit) {
    const AspectCase cases[] = {
        {0, 400, 1.0},
        {0, 350, 1.0},
        {1, 400, 1.2000000476837158},
        {1, 350, 1.3714286088943481},
        {1, 480, 1.0},
        {2, 480, 1.3333333730697632},
        {2, 350, 1.3333333730697632},
        {3, 400, 1.7777777910232544},
    };
    for (const AspectCase& c : cases)
        EXPECT_EQ(static_cast<double>(aspectFactorFor(c.setting, c.displayLines)), c.factor)
            << c.setting << " " << c.displayLines;
}

struct SetUpCase {
    std::int16_t modeNumber, displayLines;
    bool paged;
    std::int16_t colorCount;
    std::vector<std::string> calls;
};

// The call list is compared whole, so an added, missing or reordered call fails. Only the
// 16-colour cases expect setPaletteEntry, and only the paged ones setPages, which comes after it.
TEST(SetUpMode, Calls) {
    const std::vector<std::string> start = {"setPixel(0,0,255)", "readPixel(0,0)", "secondsSinceMidnight()"};
    auto with = [&](int mode, std::vector<std::string> tail) {
        std::vector<std::string> calls = {"setDisplayMode(" + std::to_string(mode) + ")"};
        calls.insert(calls.end(), start.begin(), start.end());
        calls.insert(calls.end(), tail.begin(), tail.end());
        return calls;
    };
    const SetUpCase cases[] = {
        {7, 400, true, 16, with(7, {"setPaletteEntry(8,0)", "setPages(0,1)"})},
        {9, 350, true, 16, with(9, {"setPaletteEntry(8,0)", "setPages(0,1)"})},
        {12, 480, false, 16, with(12, {"setPaletteEntry(8,0)"})},
        {1, 400, false, 4, with(1, {})},
        {2, 400, false, 2, with(2, {})},
        {11, 480, false, 2, with(11, {})},
    };
    for (const SetUpCase& c : cases) {
        ProgramFixture f;
        f.pc.clock = {1234.5f};
        f.state.mode.modeNumber = c.modeNumber;
        f.state.mode.displayLines = c.displayLines;
        f.state.mode.paged = c.paged;
        // Both start at values other than 0, so the checks below show that setUpMode resets them.
        f.state.animation.drawPage = 1;
        f.state.animation.lastZoom = 64;
        setUpMode(f.platform, f.state);
        EXPECT_EQ(f.pc.calls(), c.calls);
        EXPECT_EQ(f.state.mode.colorCount, c.colorCount);
        EXPECT_EQ(f.state.mode.maxColor, c.colorCount - 1);
        EXPECT_EQ(f.state.mode.aspectFactor, aspectFactorFor(1, c.displayLines));
        EXPECT_EQ(f.state.animation.startTime, 1234.5);
        EXPECT_EQ(f.state.animation.drawPage, 0);
        EXPECT_EQ(f.state.animation.lastZoom, 0);
        // Tile bytes are rows times bytes a row: 8 x 4 for 16 colours, 16 x 1 for 4 and 8 x 1 for
        // 2.
        const std::size_t length = c.colorCount == 16 ? 32 : c.colorCount == 4 ? 16 : 8;
        EXPECT_EQ(f.state.tileTable[40][5].size(), length);
    }
}

// Runs the set-up twice on one state: the factor must go from 1.7777778 to 1 when only the setting
// changes, so a value kept from the first entry would fail.
TEST(SetUpMode, AspectAtEveryEntry) {
    ProgramFixture f;
    f.state.mode = {9, 350, true, 0, 0, 1.0f};
    f.state.settings.aspectSetting = 3;
    setUpMode(f.platform, f.state);
    EXPECT_EQ(static_cast<double>(f.state.mode.aspectFactor), 1.7777777910232544);
    f.state.settings.aspectSetting = 0;
    setUpMode(f.platform, f.state);
    EXPECT_EQ(f.state.mode.aspectFactor, 1.0f);
}

// --- tiles ---

std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

struct TileCase {
    std::int16_t colorCount;
    int level, face;
    std::string bytes;  // the whole tile, or its start
};

// Level 2 lights three matrix cells: 0, 32 and 36. In 2 colours they land in byte 0 (01) and byte
// 4 (11); in 4 colours a tile row holds half a matrix row, so they land in bytes 0, 4 and 12.
TEST(TileTable, WorkedExamples) {
    const TileCase cases[] = {
        {16, 0, 0, "010000ff" + repeat("000000ff", 7)},
        {16, 0, 4, "010001ff"},
        {16, 31, 0, repeat("550000ffaa0000ff", 4)},
        {16, 31, 5, repeat("005555ff00aaaaff", 4)},
        {16, 63, 0, repeat("ff0000ff", 8)},
        {16, 63, 2, repeat("ffff00ff", 8)},
        {2, 0, 0, "0100000000000000"},
        {2, 2, 0, "0100000011000000"},
        {2, 31, 0, "55aa55aa55aa55aa"},
        {2, 63, 0, repeat("ff", 8)},
        {4, 0, 0, "01" + repeat("00", 15)},
        {4, 0, 2, "02"},
        {4, 0, 4, "03"},
        {4, 2, 0, "01000000010000000000000001000000"},
        {4, 31, 0, repeat("1144", 8)},
        {4, 31, 2, repeat("2288", 8)},
        {4, 31, 4, repeat("33cc", 8)},
        {4, 63, 0, repeat("55", 16)},
        {4, 63, 2, repeat("aa", 16)},
        {4, 63, 4, repeat("ff", 16)},
    };
    for (const TileCase& c : cases) {
        const TileTable table = buildTileTable(builtInThresholdMatrix, c.colorCount);
        const std::string tile = trace::tileHex(table[static_cast<std::size_t>(c.level)][static_cast<std::size_t>(c.face)]);
        EXPECT_EQ(tile.substr(0, c.bytes.size()), c.bytes)
            << c.colorCount << " colours, level " << c.level << ", face " << c.face;
    }
}

// A tile's pattern pixel as the tile fill shows it (leftmost pixel in bit 7).
struct Layout {
    std::int16_t colorCount;
    int width, height, bytesPerRow;
};

int pixelOf(const Layout& l, const Text& tile, int x, int y) {
    auto at = [&](int i) { return static_cast<unsigned char>(tile[static_cast<std::size_t>(i)]); };
    // Two bits a pixel, leftmost in the top pair: x = 0 shifts by 6 and x = 3 by 0, so byte 44 hex
    // reads as 1, 0, 1, 0.
    if (l.colorCount == 4) return (at(y) >> (6 - 2 * x)) & 3;
    int value = 0;
    // Byte b of a row supplies bit b of the colour. In the row 55 00 00 ff, x = 7 gives bits 1, 0,
    // 0, 1, which is 9, and x = 6 gives 8.
    for (int b = 0; b < l.bytesPerRow; ++b) value |= ((at(y * l.bytesPerRow + b) >> (7 - x)) & 1) << b;
    return value;
}

// Which cell of the threshold matrix lands on pattern pixel (x, y).
int thresholdAt(const Layout& l, int x, int y) {
    // The 8 x 8 matrix is unrolled to 4 x 16: pattern rows 0 to 7 use columns 0 to 3 and rows 8 to
    // 15 columns 4 to 7, mirrored. So (3, 12) reads cell 8 * 4 + 4 + 0 = 36.
    if (l.colorCount == 4) return builtInThresholdMatrix[static_cast<std::size_t>(8 * (y % 8) + 4 * ((y / 8) % 2) + 3 - x)];
    return builtInThresholdMatrix[static_cast<std::size_t>(8 * y + 7 - x)];
}

TEST(TileTable, LitCells) {
    const Layout layouts[] = {{16, 8, 8, 4}, {2, 8, 8, 1}, {4, 4, 16, 1}};
    for (const Layout& l : layouts) {
        const TileTable table = buildTileTable(builtInThresholdMatrix, l.colorCount);
        for (int level = 0; level < 64; ++level)
            for (int face = 0; face < 6; ++face) {
                const Text& tile = table[static_cast<std::size_t>(level)][static_cast<std::size_t>(face)];
                // Ends the test on a wrong size, since pixelOf would index past the end of a short
                // tile.
                ASSERT_EQ(static_cast<int>(tile.size()), l.height * l.bytesPerRow);
                // With 16 colours faces 0 to 5 light in colours 9 to 14; with 4 they share in
                // pairs, so faces 2 and 3 both use colour 2.
                const int lit = l.colorCount == 16 ? 9 + face : l.colorCount == 4 ? (face / 2) % 3 + 1 : 1;
                const int unlit = l.colorCount == 16 ? 8 : 0;
                int count = 0;
                for (int y = 0; y < l.height; ++y)
                    for (int x = 0; x < l.width; ++x) {
                        const int p = pixelOf(l, tile, x, y);
                        const bool on = thresholdAt(l, x, y) <= level;
                        EXPECT_EQ(p, on ? lit : unlit)
                            << l.colorCount << " colours, level " << level << ", face " << face << " at " << x << "," << y;
                        count += on;
                    }
                // Each level must light exactly one cell more than the level before, so the
                // thresholds may not repeat or leave gaps.
                EXPECT_EQ(count, level + 1);
                if (l.colorCount == 2) {
                    EXPECT_EQ(tile, table[static_cast<std::size_t>(level)][0]);
                }
            }
    }
}

}  // namespace
}  // namespace vantimor::testing
