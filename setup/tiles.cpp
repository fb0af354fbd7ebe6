/*
 * Builds the fill tiles by comparing an 8 x 8 threshold matrix with each shade level: a pixel is
 * lit where its threshold is at most the level, so pixels lit at one level stay lit at the higher
 * ones. The colour count chooses one of three byte layouts. Each tile gets its full length first,
 * because the writers then store bytes by index.
 */
#include "setup/tiles.h"

namespace vantimor {

namespace {

constexpr std::size_t planarTileLength = 32;
constexpr std::size_t twoColourTileLength = 8;
constexpr std::size_t fourColourTileLength = 16;

std::size_t tileLength(std::int16_t colorCount) {
    if (colorCount >= 16) return planarTileLength;
    if (colorCount == 4) return fourColourTileLength;
    return twoColourTileLength;
}

char byte(int value) { return static_cast<char>(static_cast<std::uint8_t>(value)); }

// Four plane bytes a row: planes 0 to 2 carry the attribute's bits, plane 3 is
// always set so that unlit pixels get attribute 8.
void writePlanarTile(Text& tile, const ThresholdMatrix& thresholds, int level, int face) {
    // Faces 0 to 5 get attributes 9 to 14. Face 1 has 10, binary 1010: only plane 1 carries the
    // mask beside the set plane 3, so lit pixels are 8 + 2.
    const int attribute = 9 + face;
    for (int row = 0; row < 8; ++row) {
        const std::uint8_t mask = rowMask(thresholds, row, level);
        const std::size_t at = static_cast<std::size_t>(4 * row);
        tile[at + 0] = byte((attribute & 1) != 0 ? mask : 0);
        tile[at + 1] = byte((attribute & 2) != 0 ? mask : 0);
        tile[at + 2] = byte((attribute & 4) != 0 ? mask : 0);
        tile[at + 3] = byte(255);
    }
}

void writeTwoColourTile(Text& tile, const ThresholdMatrix& thresholds, int level) {
    for (int row = 0; row < 8; ++row) tile[static_cast<std::size_t>(row)] = byte(rowMask(thresholds, row, level));
}

// A byte holds four pixels, so matrix positions 0-3 go to tile rows 0-7 and
// positions 4-7 to tile rows 8-15.
void writeFourColourTile(Text& tile, const ThresholdMatrix& thresholds, int level, int face) {
    // Faces share a colour in pairs, from 0 and 1 in colour 1 to 4 and 5 in colour 3, which keeps
    // 0 for unlit pixels.
    const int colour = ((face / 2) % 3) + 1;
    for (int row = 0; row < 16; ++row) {
        // Row 9 reads thresholds 12 to 15, the second half of matrix row 1.
        const int first = row < 8 ? 8 * row : 8 * (row - 8) + 4;
        int pattern = 0;
        for (int k = 0; k < 4; ++k)
            if (thresholds[static_cast<std::size_t>(first + k)] <= level) pattern += 1 << (2 * k);
        // The pattern holds 1 in each lit pixel's two bits, so the product puts the colour there
        // without a carry: positions 0 and 1 lit give 5, and colour 3 makes it 15.
        tile[static_cast<std::size_t>(row)] = byte(colour * pattern);
    }
}

}  // namespace

std::uint8_t rowMask(const ThresholdMatrix& thresholds, int row, int level) {
    int mask = 0;
    for (int p = 0; p < 8; ++p)
        if (thresholds[static_cast<std::size_t>(8 * row + p)] <= level) mask |= 1 << p;
    return static_cast<std::uint8_t>(mask);
}

TileTable buildTileTable(const ThresholdMatrix& thresholds, std::int16_t colorCount) {
    TileTable table;
    const std::size_t length = tileLength(colorCount);
    for (int level = 0; level < shadeLevels; ++level) {
        auto& tiles = table[static_cast<std::size_t>(level)];
        for (Text& tile : tiles) tile.assign(length, '\0');
        for (int face = 0; face < faceCount; ++face) {
            Text& tile = tiles[static_cast<std::size_t>(face)];
            if (colorCount >= 16)
                writePlanarTile(tile, thresholds, level, face);
            else if (colorCount == 4)
                writeFourColourTile(tile, thresholds, level, face);
            else
                writeTwoColourTile(tile, thresholds, level);
        }
    }
    return table;
}

}  // namespace vantimor
