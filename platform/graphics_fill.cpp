#include "platform/graphics_fill.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/fault.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the byte scans take words in little-endian order");

namespace vantimor::graphics {

namespace {

constexpr std::uint64_t ones = 0x0101010101010101ULL;
constexpr std::uint64_t highBits = 0x8080808080808080ULL;
constexpr std::uint64_t lowBits = 0x7F7F7F7F7F7F7F7FULL;

std::uint64_t load(const std::uint8_t* p) {
    std::uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}
void store(std::uint8_t* p, std::uint64_t w) { std::memcpy(p, &w, sizeof w); }

// 0x80 in each byte of v that is zero, 0 in the others.
std::uint64_t zeroBytes(std::uint64_t v) { return ~(((v & lowBits) + lowBits) | v) & highBits; }
// Cheaper, and exact up to the first zero byte: a borrow can only flag bytes above it.
std::uint64_t zeroBytesFromBelow(std::uint64_t v) { return (v - ones) & ~v & highBits; }
int firstByte(std::uint64_t m) { return __builtin_ctzll(m) >> 3; }
int lastByte(std::uint64_t m) { return (63 - __builtin_clzll(m)) >> 3; }

struct Stop {
    std::uint8_t border;
    std::uint64_t borderWord;

    explicit Stop(std::uint8_t b) : border(b), borderWord(b * ones) {}
};

#if defined(__SSE2__)
__m128i borderBytes16(const std::uint8_t* p, __m128i border) {
    return _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), border);
}
unsigned mask16(__m128i v) { return static_cast<unsigned>(_mm_movemask_epi8(v)); }
#endif

// The first x in [from, to] of the border colour; to + 1 if none. Runs of the
// area are long: this is where a fill spends its time.
int nextBorder(const std::uint8_t* row, int from, int to, const Stop& stop) {
    int x = from;
#if defined(__SSE2__)
    const __m128i border = _mm_set1_epi8(static_cast<char>(stop.border));
    for (; x + 64 <= to + 1; x += 64) {
        const __m128i a = borderBytes16(row + x, border), b = borderBytes16(row + x + 16, border);
        const __m128i c = borderBytes16(row + x + 32, border), d = borderBytes16(row + x + 48, border);
        if (mask16(_mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d))) == 0) continue;
        const std::uint64_t m = mask16(a) | mask16(b) << 16 | static_cast<std::uint64_t>(mask16(c) | mask16(d) << 16) << 32;
        return x + __builtin_ctzll(m);
    }
    for (; x + 16 <= to + 1; x += 16)
        if (const unsigned m = mask16(borderBytes16(row + x, border))) return x + __builtin_ctz(m);
#endif
    for (; x + 8 <= to + 1; x += 8)
        if (const std::uint64_t m = zeroBytesFromBelow(load(row + x) ^ stop.borderWord)) return x + firstByte(m);
    for (; x <= to; ++x)
        if (row[x] == stop.border) return x;
    return to + 1;
}

// The last x in [to, from] of the border colour, looking leftwards; to - 1 if none.
int previousBorder(const std::uint8_t* row, int from, int to, const Stop& stop) {
    int x = from;
    for (; x - 7 >= to; x -= 8) {
        const std::uint64_t w = load(row + x - 7) ^ stop.borderWord;
        if (zeroBytesFromBelow(w)) return x - 7 + lastByte(zeroBytes(w));
    }
    for (; x >= to; --x)
        if (row[x] == stop.border) return x;
    return to - 1;
}

// The first x in [from, to] not of the border colour; to + 1 if none.
int nextNotBorder(const std::uint8_t* row, int from, int to, const Stop& stop) {
    int x = from;
    for (; x + 8 <= to + 1; x += 8)
        if (const std::uint64_t m = ~zeroBytes(load(row + x) ^ stop.borderWord) & highBits) return x + firstByte(m);
    for (; x <= to; ++x)
        if (row[x] != stop.border) return x;
    return to + 1;
}

// The visited flags of one row: the flag of a run's first pixel is set once
// the run is found. Runs reach from border to border, so the first pixel
// names the run.
struct VisitedRow {
    std::uint64_t* words;

    bool at(int x) const { return (words[x >> 6] >> (x & 63) & 1) != 0; }
    void set(int x) { words[x >> 6] |= 1ULL << (x & 63); }
    void clear(int x) { words[x >> 6] &= ~(1ULL << (x & 63)); }
};

// Span search in the manner of a scanline fill. A run is taken whole when it
// is found: it reaches from border to border (or the page's edge), so no two
// runs found meet. A run looks at the row beyond it in full, and at the row
// it came from only where that row is not its parent run. The page is only
// read; the spans are the result, painted only once the search has succeeded.
class AreaSearch {
public:
    AreaSearch(FillWork& work, PageView page, std::uint8_t border)
        : spans_(work.spans.data()),
          capacity_(static_cast<std::uint32_t>(std::min<std::size_t>(work.spans.size(), UINT32_MAX))),
          visited_(work.visited.data()),
          wordsPerRow_(work.wordsPerRow), page_(page), stop_(border) {}

    // The spans of the area, their flags set until released.
    std::size_t run(int seedX, int seedY) {
        const std::uint8_t* row = rowAt(seedY);
        const int left = previousBorder(row, seedX - 1, 0, stop_) + 1;
        const int right = nextBorder(row, seedX + 1, page_.width - 1, stop_) - 1;
        add(seedY, left, right, 1, right + 1, right);
        for (std::uint32_t i = 0; i < count_; ++i) {
            const FillSpan s = spans_[i];
            scan(s.y + s.direction, s.xLeft, s.xRight, s.direction, s);
            // Back towards the parent's row, only beyond the parent's ends.
            if (s.xLeft < s.parentLeft)
                scan(s.y - s.direction, s.xLeft, std::min<int>(s.xRight, s.parentLeft - 1), -s.direction, s);
            if (s.xRight > s.parentRight)
                scan(s.y - s.direction, std::max<int>(s.xLeft, s.parentRight + 1), s.xRight, -s.direction, s);
        }
        return count_;
    }

    // Clears the flags of the spans found, for the next fill: all at once,
    // or each as it is painted.
    void release() {
        for (std::uint32_t i = 0; i < count_; ++i) release(spans_[i]);
    }
    void release(const FillSpan& s) const { visitedAt(s.y).clear(s.xLeft); }

private:
    const std::uint8_t* rowAt(int y) const { return page_.pixels + static_cast<std::size_t>(y) * page_.width; }
    VisitedRow visitedAt(int y) const { return {visited_ + static_cast<std::size_t>(y) * wordsPerRow_}; }

    // Every run of row y that meets [from, to] and is not found yet.
    void scan(int y, int from, int to, int direction, const FillSpan& parent) {
        if (y < 0 || y >= page_.height || from > to) return;
        const std::uint8_t* row = rowAt(y);
        const VisitedRow visited = visitedAt(y);
        int left, right;
        if (row[from] != stop_.border) {
            // Mostly so: the run goes on under the parent's first pixel and
            // may reach past it. Its two ends are looked for independently.
            left = previousBorder(row, from - 1, 0, stop_) + 1;
            right = nextBorder(row, from + 1, page_.width - 1, stop_) - 1;
        } else {
            left = nextNotBorder(row, from + 1, to, stop_);
            if (left > to) return;  // left of a pixel found past `from` lies the border
            right = nextBorder(row, left + 1, page_.width - 1, stop_) - 1;
        }
        for (;;) {
            if (!visited.at(left)) add(y, left, right, direction, parent.xLeft, parent.xRight);
            if (right + 2 > to) return;
            left = nextNotBorder(row, right + 2, to, stop_);
            if (left > to) return;
            right = nextBorder(row, left + 1, page_.width - 1, stop_) - 1;
        }
    }

    void add(int y, int left, int right, int direction, int parentLeft, int parentRight) {
        if (count_ == capacity_) {
            release();
            raiseFault(outOfMemory);
        }
        spans_[count_++] = FillSpan{static_cast<std::int16_t>(y), static_cast<std::int16_t>(left),
                                    static_cast<std::int16_t>(right), static_cast<std::int16_t>(direction),
                                    static_cast<std::int16_t>(parentLeft), static_cast<std::int16_t>(parentRight)};
        visitedAt(y).set(left);
    }

    FillSpan* spans_;
    // 32 bits, so that the compiler knows the 64-bit stores into the visited
    // words leave them alone, and keeps them in registers.
    std::uint32_t capacity_;
    std::uint32_t count_ = 0;
    std::uint64_t* visited_;
    int wordsPerRow_;
    PageView page_;
    Stop stop_;
};

// Tile row r across the page: the pattern word repeated, anchored at x = 0.
void layOutPattern(std::uint8_t* row, int width, std::uint64_t pattern) {
    int x = 0;
    for (; x + 8 <= width; x += 8) store(row + x, pattern);
    for (; x < width; ++x) row[x] = static_cast<std::uint8_t>(pattern >> (8 * (x & 7)));
}

}  // namespace

std::size_t spanCapacity(int width, int height) {
    return static_cast<std::size_t>(height) * ((width + 1) / 2);
}

FillWork fillWorkFor(int width, int height) {
    FillWork work;
    work.spans.resize(spanCapacity(width, height));
    work.wordsPerRow = (width + 63) / 64;
    work.visited.assign(static_cast<std::size_t>(work.wordsPerRow) * height, 0);
    work.patternRows.resize(static_cast<std::size_t>(maxTileRows) * width);
    return work;
}

void fillSolid(FillWork& work, PageView page, int seedX, int seedY, std::uint8_t border, std::uint8_t colour) {
    AreaSearch search(work, page, border);
    const std::size_t count = search.run(seedX, seedY);
    for (std::size_t i = 0; i < count; ++i) {
        const FillSpan& s = work.spans[i];
        search.release(s);
        std::memset(page.pixels + static_cast<std::size_t>(s.y) * page.width + s.xLeft, colour,
                    static_cast<std::size_t>(s.xRight - s.xLeft + 1));
    }
}

void fillTiled(FillWork& work, PageView page, int seedX, int seedY, std::uint8_t border,
               const TilePattern& tile) {
    AreaSearch search(work, page, border);
    const std::size_t count = search.run(seedX, seedY);
    const std::size_t width = static_cast<std::size_t>(page.width);
    for (int r = 0; r < tile.rows; ++r) layOutPattern(&work.patternRows[r * width], page.width, tile.row[r]);
    const bool wholeRows = (tile.rows & (tile.rows - 1)) == 0;  // mostly 8 rows: no division
    for (std::size_t i = 0; i < count; ++i) {
        const FillSpan& s = work.spans[i];
        search.release(s);
        const int tileRow = wholeRows ? s.y & (tile.rows - 1) : s.y % tile.rows;
        std::memcpy(page.pixels + s.y * width + s.xLeft, &work.patternRows[tileRow * width + s.xLeft],
                    static_cast<std::size_t>(s.xRight - s.xLeft + 1));
    }
}

}  // namespace vantimor::graphics
