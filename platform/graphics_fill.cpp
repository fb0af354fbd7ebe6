#include "platform/graphics_fill.h"

#include <algorithm>
#include <cstring>

#include "platform/fault.h"

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the byte scans take words in little-endian order");

namespace vantimor::graphics {

namespace {

constexpr std::uint8_t found = 0x80;  // the mark of a pixel already in the area
constexpr std::uint64_t ones = 0x0101010101010101ULL;
constexpr std::uint64_t highBits = 0x8080808080808080ULL;
constexpr std::uint64_t lowBits = 0x7F7F7F7F7F7F7F7FULL;

std::uint64_t load(const std::uint8_t* p) {
    std::uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}
void store(std::uint8_t* p, std::uint64_t w) { std::memcpy(p, &w, sizeof w); }

// 0x80 in each byte of v that is zero, 0 in the others (no borrow between bytes).
std::uint64_t zeroBytes(std::uint64_t v) { return ~(((v & lowBits) + lowBits) | v) & highBits; }
int firstByte(std::uint64_t m) { return __builtin_ctzll(m) >> 3; }
int lastByte(std::uint64_t m) { return (63 - __builtin_clzll(m)) >> 3; }

// The pixels that end a run of the area: the border colour and those found.
struct Stop {
    std::uint8_t border;
    std::uint64_t borderWord;

    explicit Stop(std::uint8_t b) : border(b), borderWord(b * ones) {}
    bool at(std::uint8_t p) const { return p == border || (p & found) != 0; }
    std::uint64_t in(std::uint64_t w) const { return zeroBytes(w ^ borderWord) | (w & highBits); }
};

// The first x in [from, to] that stops a run; to + 1 if none.
int nextStop(const std::uint8_t* row, int from, int to, const Stop& stop) {
    int x = from;
    for (; x + 8 <= to + 1; x += 8)
        if (const std::uint64_t m = stop.in(load(row + x))) return x + firstByte(m);
    for (; x <= to; ++x)
        if (stop.at(row[x])) return x;
    return to + 1;
}

// The first x in [from, to] that belongs to the area and is not found yet; to + 1 if none.
int nextOpen(const std::uint8_t* row, int from, int to, const Stop& stop) {
    int x = from;
    for (; x + 8 <= to + 1; x += 8)
        if (const std::uint64_t m = ~stop.in(load(row + x)) & highBits) return x + firstByte(m);
    for (; x <= to; ++x)
        if (!stop.at(row[x])) return x;
    return to + 1;
}

// The last x in [to, from] that stops a run, looking leftwards; to - 1 if none.
int previousStop(const std::uint8_t* row, int from, int to, const Stop& stop) {
    int x = from;
    for (; x - 7 >= to; x -= 8)
        if (const std::uint64_t m = stop.in(load(row + x - 7))) return x - 7 + lastByte(m);
    for (; x >= to; --x)
        if (stop.at(row[x])) return x;
    return to - 1;
}

void markRun(std::uint8_t* row, int left, int right) {
    int x = left;
    for (; x + 8 <= right + 1; x += 8) store(row + x, load(row + x) | highBits);
    for (; x <= right; ++x) row[x] |= found;
}

void unmarkRun(std::uint8_t* row, int left, int right) {
    int x = left;
    for (; x + 8 <= right + 1; x += 8) store(row + x, load(row + x) & lowBits);
    for (; x <= right; ++x) row[x] &= static_cast<std::uint8_t>(~found);
}

// Span search in the manner of a scanline fill: every run is taken whole and
// marked when it is found; a run looks at the row beyond it in full, and at
// the row it came from only where that row is not its parent run.
class AreaSearch {
public:
    AreaSearch(FillWork& work, PageView page, std::uint8_t border)
        : spans_(work.spans.data()), capacity_(work.spans.size()), page_(page), stop_(border) {}

    std::size_t run(int seedX, int seedY) {
        const std::uint8_t* row = rowAt(seedY);
        const int left = previousStop(row, seedX - 1, 0, stop_) + 1;
        const int right = nextStop(row, seedX + 1, page_.width - 1, stop_) - 1;
        add(seedY, left, right, 1, right + 1, right);
        for (std::size_t i = 0; i < count_; ++i) {
            const FillSpan s = spans_[i];
            scan(s.y + s.direction, s.xLeft, s.xRight, s.direction, s);
            scan(s.y - s.direction, s.xLeft, std::min<int>(s.xRight, s.parentLeft - 1), -s.direction, s);
            scan(s.y - s.direction, std::max<int>(s.xLeft, s.parentRight + 1), s.xRight, -s.direction, s);
        }
        return count_;
    }

private:
    std::uint8_t* rowAt(int y) const { return page_.pixels + static_cast<std::size_t>(y) * page_.width; }

    void scan(int y, int from, int to, int direction, const FillSpan& parent) {
        if (y < 0 || y >= page_.height || from > to) return;
        const std::uint8_t* row = rowAt(y);
        for (int x = nextOpen(row, from, to, stop_); x <= to; ) {
            const int left = x == from ? previousStop(row, x - 1, 0, stop_) + 1 : x;
            const int right = nextStop(row, x + 1, page_.width - 1, stop_) - 1;
            add(y, left, right, direction, parent.xLeft, parent.xRight);
            x = nextOpen(row, right + 2, to, stop_);
        }
    }

    void add(int y, int left, int right, int direction, int parentLeft, int parentRight) {
        if (count_ == capacity_) giveUp();
        spans_[count_++] = FillSpan{static_cast<std::int16_t>(y), static_cast<std::int16_t>(left),
                                    static_cast<std::int16_t>(right), static_cast<std::int16_t>(direction),
                                    static_cast<std::int16_t>(parentLeft), static_cast<std::int16_t>(parentRight)};
        markRun(rowAt(y), left, right);
    }

    [[noreturn]] void giveUp() {
        for (std::size_t i = 0; i < count_; ++i) unmarkRun(rowAt(spans_[i].y), spans_[i].xLeft, spans_[i].xRight);
        raiseFault(outOfMemory);
    }

    FillSpan* spans_;
    std::size_t capacity_;
    std::size_t count_ = 0;
    PageView page_;
    Stop stop_;
};

// The pattern repeats every 8 pixels: one word, turned to the run's first
// pixel, covers the run 8 pixels at a time.
void paintPattern(std::uint8_t* row, int left, int right, std::uint64_t pattern) {
    const int phase = 8 * (left & 7);
    std::uint64_t w = phase ? (pattern >> phase) | (pattern << (64 - phase)) : pattern;
    int x = left;
    for (; x + 8 <= right + 1; x += 8) store(row + x, w);
    for (; x <= right; ++x, w >>= 8) row[x] = static_cast<std::uint8_t>(w);
}

}  // namespace

std::size_t spanCapacity(int width, int height) {
    return static_cast<std::size_t>(height) * ((width + 1) / 2);
}

void fillSolid(FillWork& work, PageView page, int seedX, int seedY, std::uint8_t border, std::uint8_t colour) {
    const std::size_t count = AreaSearch(work, page, border).run(seedX, seedY);
    for (std::size_t i = 0; i < count; ++i) {
        const FillSpan& s = work.spans[i];
        std::memset(page.pixels + static_cast<std::size_t>(s.y) * page.width + s.xLeft, colour,
                    static_cast<std::size_t>(s.xRight - s.xLeft + 1));
    }
}

void fillTiled(FillWork& work, PageView page, int seedX, int seedY, std::uint8_t border,
               const TilePattern& tile) {
    const std::size_t count = AreaSearch(work, page, border).run(seedX, seedY);
    for (std::size_t i = 0; i < count; ++i) {
        const FillSpan& s = work.spans[i];
        paintPattern(page.pixels + static_cast<std::size_t>(s.y) * page.width, s.xLeft, s.xRight,
                     tile.row[static_cast<std::size_t>(s.y % tile.rows)]);
    }
}

}  // namespace vantimor::graphics
