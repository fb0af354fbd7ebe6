#include "monitor/crt.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vantimor {

namespace {

// sRGB to linear light, 0 to 65535.
constexpr std::uint16_t decodeTable[256] = {
    0, 20, 40, 60, 80, 99, 119, 139, 159, 179, 199, 219, 241, 264, 288, 313,
    340, 367, 396, 427, 458, 491, 526, 562, 599, 637, 677, 718, 761, 805, 851, 898,
    947, 997, 1048, 1101, 1156, 1212, 1270, 1330, 1391, 1453, 1517, 1583, 1651, 1720, 1790, 1863,
    1937, 2013, 2090, 2170, 2250, 2333, 2418, 2504, 2592, 2681, 2773, 2866, 2961, 3058, 3157, 3258,
    3360, 3464, 3570, 3678, 3788, 3900, 4014, 4129, 4247, 4366, 4488, 4611, 4736, 4864, 4993, 5124,
    5257, 5392, 5530, 5669, 5810, 5953, 6099, 6246, 6395, 6547, 6700, 6856, 7014, 7174, 7335, 7500,
    7666, 7834, 8004, 8177, 8352, 8528, 8708, 8889, 9072, 9258, 9445, 9635, 9828, 10022, 10219, 10417,
    10619, 10822, 11028, 11235, 11446, 11658, 11873, 12090, 12309, 12530, 12754, 12980, 13209, 13440, 13673, 13909,
    14146, 14387, 14629, 14874, 15122, 15371, 15623, 15878, 16135, 16394, 16656, 16920, 17187, 17456, 17727, 18001,
    18277, 18556, 18837, 19121, 19407, 19696, 19987, 20281, 20577, 20876, 21177, 21481, 21787, 22096, 22407, 22721,
    23038, 23357, 23678, 24002, 24329, 24658, 24990, 25325, 25662, 26001, 26344, 26688, 27036, 27386, 27739, 28094,
    28452, 28813, 29176, 29542, 29911, 30282, 30656, 31033, 31412, 31794, 32179, 32567, 32957, 33350, 33745, 34143,
    34544, 34948, 35355, 35764, 36176, 36591, 37008, 37429, 37852, 38278, 38706, 39138, 39572, 40009, 40449, 40891,
    41337, 41785, 42236, 42690, 43147, 43606, 44069, 44534, 45002, 45473, 45947, 46423, 46903, 47385, 47871, 48359,
    48850, 49344, 49841, 50341, 50844, 51349, 51858, 52369, 52884, 53401, 53921, 54445, 54971, 55500, 56032, 56567,
    57105, 57646, 58190, 58737, 59287, 59840, 60396, 60955, 61517, 62082, 62650, 63221, 63795, 64372, 64952, 65535,
};

// Linear light / 16 back to sRGB: the code whose light is nearest the middle
// of each step, so that a code's own light comes back as that code.
using EncodeTable = std::array<std::uint8_t, 4096>;

EncodeTable makeEncodeTable() {
    EncodeTable table{};
    int code = 0;
    for (int i = 0; i < 4096; ++i) {
        const int light = i * 16 + 8;
        while (code < 255 && decodeTable[code + 1] - light < light - decodeTable[code]) ++code;
        table[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(code);
    }
    return table;
}

const EncodeTable& encodeTable() {
    static const EncodeTable table = makeEncodeTable();
    return table;
}

// The beam: its spot's standard deviation in scanlines, for the darkest and
// the brightest dots. Where the lines are too close for gaps to be drawn
// evenly, a wider spot, and each row takes its two lines' shares of it,
// adding up to one, so that flat colours stay flat and rows stay even.
constexpr double gapSpotDark = 0.22, gapSpotBright = 0.36;
constexpr double softSpotDark = 0.30, softSpotBright = 0.42;
// Along the line: the spot's standard deviation in dots of a 640-dot line.
constexpr double lineSpot = 0.30;
// The mask: how much of the other two colours a stripe holds back, and the
// width below which its 3-pixel triads would be coarser than a 320-dot line.
constexpr double maskDepth = 0.18;
constexpr int maskWidth = 960;
constexpr int brightnessClasses = 16;

// e^-z for z >= 0, from + - * / only, so that every build gets the same bits.
double expNegative(double z) {
    if (z > 700) return 0;
    int halvings = 0;
    while (z > 0.25) {
        z *= 0.5;
        ++halvings;
    }
    double sum = 1, term = 1;
    for (int n = 1; n <= 16; ++n) {
        term *= -z / n;
        sum += term;
    }
    for (int i = 0; i < halvings; ++i) sum *= sum;
    return sum;
}

double spot(double distance, double sigma) { return expNegative(distance * distance / (2 * sigma * sigma)); }

// The spot's width for a brightness class: wider for brighter dots.
double classSpot(int brightness, double dark, double bright) {
    const double level = (brightness * 16 + 8) / 255.0;
    return dark + (bright - dark) * level;
}

// The place of `item` among `seen` (the few kinds of rows or columns), added if new.
int numberOf(std::vector<std::vector<int>>& seen, std::vector<int> item) {
    const auto found = std::find(seen.begin(), seen.end(), item);
    if (found != seen.end()) return static_cast<int>(found - seen.begin());
    seen.push_back(std::move(item));
    return static_cast<int>(seen.size()) - 1;
}

int roundToInt(double x) { return x >= 0 ? static_cast<int>(x + 0.5) : -static_cast<int>(-x + 0.5); }

int floorDivide(std::int64_t a, std::int64_t b) {
    const std::int64_t q = a / b;
    return static_cast<int>(q * b > a ? q - 1 : q);
}

int brightnessOf(std::uint32_t pixel) {
    const std::uint32_t a = pixel & 0xFF, b = (pixel >> 8) & 0xFF, c = (pixel >> 16) & 0xFF;
    return static_cast<int>(std::max(a, std::max(b, c)) >> 4);
}

// One scanline's light from one dot, its three channels in 1/4096 of `weights`.
void addLight(std::int32_t light[3], std::uint32_t pixel, const std::int32_t* weights, int share) {
    const std::int32_t w = weights[brightnessOf(pixel)];
    for (int k = 0; k < 3; ++k)
        light[k] += share * ((w * decodeTable[(pixel >> (8 * k)) & 0xFF]) >> 12);
}

// The dots that column X of `target` reaches along a line of `dots` dots: a
// box of one dot's width blurred by the spot, sampled 8 times a dot.
CrtScaler::ColumnTaps columnTaps(int X, int dots, int target) {
    const double position = (2.0 * X + 1) * dots / (2.0 * target);
    const double sigma = lineSpot * dots / 640;
    const int centre =
        std::min<int>(dots - 1, static_cast<int>((2 * static_cast<std::int64_t>(X) + 1) * dots / (2 * target)));
    double raw[3] = {};
    for (int k = 0; k < 3; ++k) {
        const int dot = centre - 1 + k;
        for (int i = 0; i < 8; ++i) raw[k] += spot(position - (dot + (i + 0.5) / 8), sigma);
    }
    // Past the picture's edge the edge dot goes on.
    if (centre == 0) raw[1] += raw[0], raw[0] = 0;
    if (centre == dots - 1) raw[1] += raw[2], raw[2] = 0;
    // A spot much narrower than a dot (a line of a few dots) leaves all to the dot.
    if (raw[0] + raw[1] + raw[2] <= 0) raw[1] = 1;
    const double sum = raw[0] + raw[1] + raw[2];
    int weight[3] = {roundToInt(raw[0] * 256 / sum), 0, roundToInt(raw[2] * 256 / sum)};
    weight[1] = 256 - weight[0] - weight[2];
    CrtScaler::ColumnTaps taps;
    taps.centre = centre;
    const int low = weight[0] > 0 ? 0 : 1, high = weight[2] > 0 ? 2 : 1;
    taps.first = centre - 1 + low;
    taps.count = high - low + 1;
    for (int k = low; k <= high; ++k) taps.weight[k - low] = weight[k];
    return taps;
}

// The fractions of the way from each screen row's upper scanline to its lower
// one, with the upper one's index.
struct RowPlace {
    int upper = 0;
    double fraction = 0;
};

RowPlace rowPlace(int y, int lines, int height) {
    // Scanline k's centre is at (k + 0.5) / lines of the height.
    const std::int64_t numerator = static_cast<std::int64_t>(2 * y + 1) * lines - height;
    const std::int64_t denominator = 2 * static_cast<std::int64_t>(height);
    const int upper = floorDivide(numerator, denominator);
    return {upper, static_cast<double>(numerator - upper * denominator) / static_cast<double>(denominator)};
}

std::vector<CrtScaler::RowWeights> rowWeights(int rows, int height) {
    const int lines = crtScanlines(rows), repeat = lines / rows;
    const bool gaps = crtGapsShown(rows, height);
    std::vector<CrtScaler::RowWeights> out(static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        const RowPlace place = rowPlace(y, lines, height);
        out[static_cast<std::size_t>(y)].upperRow = std::clamp(place.upper, 0, lines - 1) / repeat;
        out[static_cast<std::size_t>(y)].lowerRow = std::clamp(place.upper + 1, 0, lines - 1) / repeat;
    }
    for (int c = 0; c < brightnessClasses; ++c) {
        const double sigma = classSpot(c, gapSpotDark, gapSpotBright);
        // With gaps the light is kept on average over the picture's rows;
        // without, on every row.
        double mean = 0;
        if (gaps) {
            for (int y = 0; y < height; ++y) {
                const double f = rowPlace(y, lines, height).fraction;
                mean += spot(f, sigma) + spot(1 - f, sigma);
            }
            mean /= height;
        }
        for (int y = 0; y < height; ++y) {
            const double f = rowPlace(y, lines, height).fraction;
            const double upper = spot(f, sigma), lower = spot(1 - f, sigma);
            CrtScaler::RowWeights& row = out[static_cast<std::size_t>(y)];
            if (gaps) {
                row.upper[c] = roundToInt(upper * 4096 / mean);
                row.lower[c] = roundToInt(lower * 4096 / mean);
            } else {
                const double soft = classSpot(c, softSpotDark, softSpotBright);
                const double up = spot(f, soft), down = spot(1 - f, soft);
                row.lower[c] = roundToInt(down * 4096 / (up + down));
                row.upper[c] = 4096 - row.lower[c];
            }
        }
    }
    // A row that one source row alone lights has that row above and below,
    // with one weight: rows of the same light are then seen to be the same.
    for (CrtScaler::RowWeights& row : out) {
        const auto none = [](const std::int32_t* w) {
            return std::all_of(w, w + brightnessClasses, [](std::int32_t v) { return v == 0; });
        };
        if (none(row.lower)) row.lowerRow = row.upperRow;
        if (none(row.upper)) {
            row.upperRow = row.lowerRow;
            std::copy(row.lower, row.lower + brightnessClasses, row.upper);
            std::fill(row.lower, row.lower + brightnessClasses, 0);
        }
        if (row.upperRow == row.lowerRow)
            for (int c = 0; c < brightnessClasses; ++c) row.upper[c] += std::exchange(row.lower[c], 0);
    }
    std::vector<std::vector<std::int32_t>> phases;
    for (CrtScaler::RowWeights& row : out) {
        std::vector<std::int32_t> weights(row.upper, row.upper + brightnessClasses);
        weights.insert(weights.end(), row.lower, row.lower + brightnessClasses);
        row.phase = numberOf(phases, std::move(weights));
    }
    return out;
}

// The remembered dots: enough for the dithers of a mode whose rows have
// many weights (a 350-line mode's 96 at 960 high).
constexpr std::size_t dotSlots = 16384;
// How far up, in rows of the same weights, lines like a row's are looked for.
constexpr int farthestSteps = 8;
// How far up rows of the same lines are looked for.
constexpr int sameSteps = 4;

// The run of entries that meet `reaches`: one run, since both ends only grow.
template <typename T, typename Reaches>
CrtScaler::Span reachedRun(const std::vector<T>& items, Reaches reaches) {
    const int count = static_cast<int>(items.size());
    int first = 0;
    while (first < count && !reaches(items[static_cast<std::size_t>(first)])) ++first;
    int end = first;
    while (end < count && reaches(items[static_cast<std::size_t>(end)])) ++end;
    return {first, end};
}

// The first dot from `from` (to `end`) where a and b, or c and d, differ
// (alike: false), or where both are the same (alike: true).
int firstWhere(bool alike, const std::uint32_t* a, const std::uint32_t* b, const std::uint32_t* c,
               const std::uint32_t* d, int from, int end) {
    const auto found = [&](int x) { return (a[x] == b[x] && c[x] == d[x]) == alike; };
    int x = from;
#if defined(__SSE2__)
    if (x < end && found(x)) return x;  // mostly where it is tried
    for (; x + 8 <= end; x += 8) {  // eight dots of both pairs at once
        const auto same = [&](int at) {
            const auto four = [&](const std::uint32_t* p) {
                return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at));
            };
            return _mm_movemask_ps(
                _mm_castsi128_ps(_mm_and_si128(_mm_cmpeq_epi32(four(a), four(b)), _mm_cmpeq_epi32(four(c), four(d)))));
        };
        const int bits = same(x) | same(x + 4) << 4;
        if (alike ? bits != 0 : bits != 0xFF) break;
    }
#endif
    while (x < end && !found(x)) ++x;
    return x;
}

// Columns from to to as those `shift` to the left, which are right from
// from - shift on: copied in steps no longer than the part already right.
void repeatColumns(std::uint32_t* line, int from, int to, int shift) {
    for (int x = from; x < to;) {
        const int back = (x - from + shift) / shift * shift;
        const int n = std::min(to - x, back);
        std::memcpy(line + x, line + x - back, static_cast<std::size_t>(n) * sizeof *line);
        x += n;
    }
}

}  // namespace

int crtScanlines(int rows) { return rows <= 240 ? 2 * rows : rows; }

bool crtGapsShown(int rows, int height) { return rows > 0 && height >= 3 * crtScanlines(rows); }

bool crtMaskShown(int width) { return width >= maskWidth; }

void CrtScaler::prepare(ImageView source, const SharpScale& scale) {
    const Size size{source.width, source.height};
    if (prepared_ && size == source_ && scale.target == target_) return;
    source_ = size;
    target_ = scale.target;
    prepareColumns();
    rows_ = rowWeights(source.height, target_.height());
    prepareDots();
    prepareMask();
    prepareRows();
    // Keys and pixels side by side, each slot whole cache lines of 16 words.
    pairs_ = keyWords + 2 * widestDot_ <= 16;
    slotWords_ = (keyWords + static_cast<std::size_t>(widestDot_) * (pairs_ ? 2 : 1) + 15) / 16 * 16;
    remembered_.assign(dotSlots * slotWords_ + 16, 0);
    const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(remembered_.data());
    firstSlot_ = (64 - at % 64) % 64 / sizeof(std::uint32_t);
    lineIds_.assign(static_cast<std::size_t>(source.height), 0);
    prepared_ = true;
}

void CrtScaler::prepareColumns() {
    const int dots = source_.width, width = target_.width();
    columns_.resize(static_cast<std::size_t>(width));
    for (int x = 0; x < width; ++x) columns_[static_cast<std::size_t>(x)] = columnTaps(x, dots, width);
    // The first column whose dots all lie at or past a dot, and the first
    // that reaches it (both only grow along the line).
    interiorStart_.resize(static_cast<std::size_t>(dots) + 1);
    interiorEnd_.resize(static_cast<std::size_t>(dots) + 1);
    for (int dot = 0, start = 0, end = 0; dot <= dots; ++dot) {
        while (start < width && columns_[static_cast<std::size_t>(start)].first < dot) ++start;
        while (end < width &&
               columns_[static_cast<std::size_t>(end)].first + columns_[static_cast<std::size_t>(end)].count <= dot)
            ++end;
        interiorStart_[static_cast<std::size_t>(dot)] = start;
        interiorEnd_[static_cast<std::size_t>(dot)] = end;
    }
}

// Each dot's columns, and their kind: what their pixels depend on besides
// the dot's and its neighbours' colours.
void CrtScaler::prepareDots() {
    const int dots = source_.width, width = target_.width();
    dotStart_.assign(static_cast<std::size_t>(dots) + 1, width);
    for (int x = width - 1; x >= 0; --x)
        dotStart_[static_cast<std::size_t>(columns_[static_cast<std::size_t>(x)].centre)] = x;
    for (int dot = dots - 1; dot >= 0; --dot)
        dotStart_[static_cast<std::size_t>(dot)] =
            std::min(dotStart_[static_cast<std::size_t>(dot)], dotStart_[static_cast<std::size_t>(dot) + 1]);
    std::vector<std::vector<int>> kinds;
    dotKind_.resize(static_cast<std::size_t>(dots));
    widestDot_ = 0;
    for (int dot = 0; dot < dots; ++dot) {
        const int start = dotStart_[static_cast<std::size_t>(dot)], end = dotStart_[static_cast<std::size_t>(dot) + 1];
        widestDot_ = std::max(widestDot_, end - start);
        std::vector<int> kind{start % 3, end - start};
        for (int x = start; x < end; ++x) {
            const ColumnTaps& t = columns_[static_cast<std::size_t>(x)];
            kind.insert(kind.end(), {t.first - dot, t.count, t.weight[0], t.weight[1], t.weight[2]});
        }
        dotKind_[static_cast<std::size_t>(dot)] =
            numberOf(kinds, std::move(kind));
    }
    periodDots_ = 0;
    for (int period = 1; period <= 24 && periodDots_ == 0; ++period)
        if (static_cast<std::int64_t>(period) * width % dots == 0 &&
            static_cast<std::int64_t>(period) * width / dots % 3 == 0)
            periodDots_ = period;
    // For each period, from each dot the first dot on whose columns are not
    // those of the dot a period to the left moved along (the line's ends).
    periodicEnd_.assign(static_cast<std::size_t>(periods) * (dots + 1), 0);
    std::fill(periodShift_, periodShift_ + periods, 0);
    for (int p = 0; p < periods && periodDots_ > 0; ++p) {
        const int back = periodDots_ << p;
        const int shift = static_cast<int>(static_cast<std::int64_t>(back) * width / dots);
        periodShift_[p] = back < dots ? shift : 0;
        int* end = periodicEnd_.data() + static_cast<std::size_t>(p) * (dots + 1);
        end[dots] = dots;
        for (int dot = dots - 1; dot >= 0; --dot) {
            const bool periodic = dot >= back &&
                                  dotKind_[static_cast<std::size_t>(dot)] == dotKind_[static_cast<std::size_t>(dot - back)] &&
                                  dotStart_[static_cast<std::size_t>(dot)] - dotStart_[static_cast<std::size_t>(dot - back)] == shift;
            end[dot] = periodic ? end[dot + 1] : dot;
        }
    }
}

// For each row, the nearest above with the same weights and its two lines
// as far apart: where their lines show the same dots, so do the rows.
void CrtScaler::prepareRows() {
    above_.assign(rows_.size(), -1);
    lines_.resize(rows_.size());
    // The last row of each weights and distance between its lines (0 or 1).
    std::vector<int> last(2 * rows_.size(), -1);
    for (std::size_t y = 0; y < rows_.size(); ++y) {
        const RowWeights& row = rows_[y];
        lines_[y] = {row.upperRow, row.lowerRow};
        int& previous = last[static_cast<std::size_t>(2 * row.phase + row.lowerRow - row.upperRow)];
        above_[y] = previous;
        previous = static_cast<int>(y);
    }
}

// Each stripe passes its colour and holds back the others, with a gain that
// keeps the light of a triad.
void CrtScaler::prepareMask() {
    const bool shown = crtMaskShown(target_.width());
    const double gain = 3 / (3 - 2 * maskDepth);
    const int pass = shown ? roundToInt(gain * 4096) : 4096;
    const int hold = shown ? roundToInt(gain * (1 - maskDepth) * 4096) : 4096;
    for (int stripe = 0; stripe < 3; ++stripe) {
        // Red, green, blue from the left: red is byte 2 of 0xFFRRGGBB, byte 0 of R G B A.
        const int byte = order_ == PixelOrder::argb ? 2 - stripe : stripe;
        for (int k = 0; k < 3; ++k) mask_[stripe][k] = k == byte ? pass : hold;
    }
}

// Each line of the call's lines one number, the same for lines that show
// the same dots (looked for one and two lines up: a face goes on, a
// dither of two lines repeats).
void CrtScaler::findLineIds(ImageView source, Span lines, Span dots) {
    const auto at = [&](int r) { return source.pixels + static_cast<std::size_t>(r) * source.width + dots.first; };
    const std::size_t bytes = static_cast<std::size_t>(dots.end - dots.first) * sizeof(std::uint32_t);
    // Alike at the dots the call judges by, which mostly tells lines apart.
    const auto alikeAt = [&](const std::uint32_t* a, const std::uint32_t* b) {
        for (const int x : samplesAt_)
            if (a[x - dots.first] != b[x - dots.first]) return false;
        return true;
    };
    for (int r = lines.first; r < lines.end; ++r) {
        int id = r;
        for (int back = 1; back <= 2 && r - back >= lines.first; ++back)
            if (alikeAt(at(r), at(r - back)) && std::memcmp(at(r), at(r - back), bytes) == 0) {
                id = lineIds_[static_cast<std::size_t>(r - back)];
                break;
            }
        lineIds_[static_cast<std::size_t>(r)] = id;
    }
}

// The row drawn in this call above `y` with its weights whose lines are
// `lines` lines up: -1 if none.
int CrtScaler::rowLinesUp(int y, int lines, int firstDrawn) const {
    const int upper = lines_[static_cast<std::size_t>(y)].upper - lines;
    int above = above_[static_cast<std::size_t>(y)];
    for (int step = 0; above >= firstDrawn && step < farthestSteps; ++step) {
        const int r = lines_[static_cast<std::size_t>(above)].upper;
        if (r <= upper) return r == upper ? above : -1;
        above = above_[static_cast<std::size_t>(above)];
    }
    return -1;
}

// How many lines up the rows of row y's two lines find lines of the same
// dots, where rows with their weights were drawn in this call (0: nowhere):
// the same lines if any; else judged at a few dots, the distance taken the
// last time if alike at nearly all of them, or the best of a few.
CrtScaler::LinesAbove CrtScaler::linesLikeAbove(ImageView source, int y, int firstDrawn) {
    const RowLines row = lines_[static_cast<std::size_t>(y)];
    const auto line = [&](int r) { return source.pixels + static_cast<std::size_t>(r) * source.width; };
    const auto id = [&](int r) { return lineIds_[static_cast<std::size_t>(r)]; };
    // The distances to the rows of the same weights 1, 2, 4, ... such rows up.
    int distances[farthestSteps], count = 0;
    int above = above_[static_cast<std::size_t>(y)];
    for (int steps = 1; above >= firstDrawn && steps <= farthestSteps; ++steps) {
        const RowLines r = lines_[static_cast<std::size_t>(above)];
        if (steps <= sameSteps && id(r.upper) == id(row.upper) && id(r.lower) == id(row.lower))
            return {row.upper - r.upper, true};
        if ((steps & (steps - 1)) == 0) distances[count++] = row.upper - r.upper;
        above = above_[static_cast<std::size_t>(above)];
    }
    const std::uint32_t *upper = line(row.upper), *lower = line(row.lower);
    // The dots alike `lines` lines up, counted until `misses` are not.
    const auto score = [&](int lines, int misses) {
        const std::uint32_t *upperThen = line(row.upper - lines), *lowerThen = line(row.lower - lines);
        int alike = 0;
        for (int i = 0; i < samples && misses > 0; ++i) {
            const int x = samplesAt_[i];
            const bool same = upper[x] == upperThen[x] && lower[x] == lowerThen[x];
            alike += same;
            misses -= !same;
        }
        return alike;
    };
    // Tried in the order that mostly finds the best first (a dither of four
    // or eight lines), until one is alike at all the dots.
    constexpr int order[] = {2, 3, 1, 0};
    int best = 0, bestScore = samples / 2;
    for (const int i : order) {
        if (i >= count) continue;
        const int alike = score(distances[i], samples - bestScore);
        if (alike > bestScore) best = distances[i], bestScore = alike;
        if (alike == samples) break;
    }
    return {best, false};
}

// What a dot's pixels depend on besides the row's weights: the kind of its
// columns and the colours around it in both lines, hashed.
CrtScaler::Piece CrtScaler::dotPiece(const std::uint32_t* upper, const std::uint32_t* lower, int dot) const {
    Piece piece;
    const bool inside = dot > 0 && dot + 1 < source_.width;
    const auto at = [&](const std::uint32_t* line, int x) {
        return inside || (x >= 0 && x < source_.width) ? line[x] : 0u;
    };
    const std::uint32_t key[7] = {static_cast<std::uint32_t>(dotKind_[static_cast<std::size_t>(dot)]),
                                  at(upper, dot - 1), upper[dot], at(upper, dot + 1),
                                  at(lower, dot - 1), lower[dot], at(lower, dot + 1)};
    constexpr std::uint32_t odd[7] = {0x85EBCA77u, 0xC2B2AE3Du, 0x27D4EB2Fu, 0x165667B1u,
                                      0xD3A2646Du, 0xFD7046C5u, 0xB55A4F09u};
    std::uint32_t h = 0;
    for (int i = 0; i < 7; ++i) h += key[i] * odd[i];
    std::copy(key, key + 7, piece.key);
    piece.hash = h;
    piece.dot = dot;
    return piece;
}

// The pixels of the piece's dot in the rows, from what is remembered or worked out.
inline const std::uint32_t* CrtScaler::dotPixels(const Piece& piece, const std::uint32_t* upper,
                                                 const std::uint32_t* lower, const Rows& rows) {
    const std::uint32_t phase = static_cast<std::uint32_t>(rows.weights[0]->phase) + 1;
    const std::uint32_t second = rows.count > 1 ? static_cast<std::uint32_t>(rows.weights[1]->phase) + 1 : 0;
    std::uint32_t h = piece.hash + phase * 0x9E3779B1u + second * 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    const std::size_t slot = h & (dotSlots - 1);
    const std::uint32_t* r = this->slot(slot);
    std::uint32_t differs = (r[0] ^ phase) | (r[1] ^ second);  // r[0] is 0 in a slot not used
    for (int i = 0; i < 7; ++i) differs |= r[i + 2] ^ piece.key[i];
    if (differs == 0) return r + keyWords;
    return workOutDot(piece, upper, lower, rows, slot);
}

const std::uint32_t* CrtScaler::workOutDot(const Piece& piece, const std::uint32_t* upper, const std::uint32_t* lower,
                                           const Rows& rows, std::size_t slot) {
    std::uint32_t* r = this->slot(slot);
    std::uint32_t* pixels = r + keyWords;
    const int start = dotStart_[static_cast<std::size_t>(piece.dot)];
    const int end = dotStart_[static_cast<std::size_t>(piece.dot) + 1];
    for (int i = 0; i < rows.count; ++i)
        for (int x = start; x < end; ++x) pixels[i * widestDot_ + x - start] = pixelAt(upper, lower, *rows.weights[i], x);
    r[0] = static_cast<std::uint32_t>(rows.weights[0]->phase) + 1;
    r[1] = rows.count > 1 ? static_cast<std::uint32_t>(rows.weights[1]->phase) + 1 : 0;
    std::copy(piece.key, piece.key + 7, r + 2);
    return pixels;
}

std::uint32_t CrtScaler::finish(const std::int32_t light[3], int phase) const {
    std::int32_t level[3] = {light[0] >> 8, light[1] >> 8, light[2] >> 8};
    // Too bright for the phosphor: all three channels dimmed alike, keeping the hue.
    const std::int32_t peak = std::max(level[0], std::max(level[1], level[2]));
    if (peak > 65535)
        for (std::int32_t& l : level) l = static_cast<std::int32_t>(static_cast<std::int64_t>(l) * 65535 / peak);
    const EncodeTable& encode = encodeTable();
    std::uint32_t pixel = 0xFF000000u;
    for (int k = 0; k < 3; ++k) {
        const std::int32_t masked = std::min<std::int32_t>(65535, (level[k] * mask_[phase][k]) >> 12);
        pixel |= static_cast<std::uint32_t>(encode[static_cast<std::size_t>(masked >> 4)]) << (8 * k);
    }
    return pixel;
}

std::uint32_t CrtScaler::pixelAt(const std::uint32_t* upper, const std::uint32_t* lower, const RowWeights& row,
                                 int column) const {
    const ColumnTaps& taps = columns_[static_cast<std::size_t>(column)];
    std::int32_t light[3] = {};
    for (int t = 0; t < taps.count; ++t) {
        addLight(light, upper[taps.first + t], row.upper, taps.weight[t]);
        addLight(light, lower[taps.first + t], row.lower, taps.weight[t]);
    }
    return finish(light, column % 3);
}

// The pieces of a row of lines `upper` and `lower`, from the left: the
// columns whose dots are as those of lines `then` (upperThen, lowerThen) are
// as the row drawn from them, with the same weights; else those whose dots
// are as a period or a few to the left are as the columns there (a flat run,
// a dither); else the columns are a dot's, from what is remembered of such
// a dot.
void CrtScaler::planRow(const std::uint32_t* upper, const std::uint32_t* lower, const std::uint32_t* upperThen,
                        const std::uint32_t* lowerThen, Span columns, Span dots) {
    plan_.clear();
    const auto add = [&](int from, int to, int shift) {
        if (!plan_.empty() && plan_.back().to == from && plan_.back().shift == shift && shift != Piece::byDots)
            plan_.back().to = to;
        else
            plan_.push_back({from, to, shift});
    };
    const ColumnTaps* taps = columns_.data();
    const int* interiorEnd = interiorEnd_.data();
    const int* dotStart = dotStart_.data();
    // By way, no column whose first dot is at most this one is tried that
    // way: the dots up to it differ or begin too short a run.
    int differs[1 + periods];
    differs[0] = upperThen ? -1 : dots.end;
    for (int p = 0; p < periods; ++p) differs[1 + p] = periodShift_[p] > 0 ? -1 : dots.end;
    for (int x = columns.first; x < columns.end;) {
        const int first = taps[x].first;
        if (first > differs[0]) {
            const int end = firstWhere(false, upper, upperThen, lower, lowerThen, first, dots.end);
            const int to = std::min(interiorEnd[end], columns.end);
            if (to > x) {
                add(x, to, Piece::asThen);
                x = to;
                continue;
            }
            differs[0] = firstWhere(true, upper, upperThen, lower, lowerThen, end + 1, dots.end) - 1;
        }
        int repeated = x;
        for (int p = 0; p < periods && repeated == x; ++p) {
            const int back = periodDots_ << p, shift = periodShift_[p];
            if (first <= differs[1 + p] || x - shift < columns.first || first < back) continue;
            const int end = firstWhere(false, upper, upper - back, lower, lower - back, first, dots.end);
            const int periodic = periodicEnd_[static_cast<std::size_t>(p) * (source_.width + 1) + taps[x].centre];
            const int to = std::min(std::min(interiorEnd[end], dotStart[periodic]), columns.end);
            if (to > x) {
                add(x, to, shift);
                repeated = to;
            } else if (end < periodic) {
                differs[1 + p] = firstWhere(true, upper, upper - back, lower, lower - back, end + 1, dots.end) - 1;
            }
        }
        if (repeated > x) {
            x = repeated;
            continue;
        }
        const int end = std::min(columns.end, dotStart[taps[x].centre + 1]);
        plan_.push_back(dotPiece(upper, lower, taps[x].centre));
        plan_.back().from = x;
        plan_.back().to = end;
        x = end;
    }
}

// The rows by the plan; `then`: the rows drawn from the plan's lines `then`.
void CrtScaler::drawRows(ImageView source, const Rows& rows) {
    const RowWeights& row = *rows.weights[0];
    const std::uint32_t* upper = source.pixels + static_cast<std::size_t>(row.upperRow) * source.width;
    const std::uint32_t* lower = source.pixels + static_cast<std::size_t>(row.lowerRow) * source.width;
    for (const Piece& piece : plan_) {
        if (piece.shift == Piece::asThen) {
            for (int i = 0; i < rows.count; ++i)
                std::memcpy(rows.line[i] + piece.from, rows.then[i] + piece.from,
                            static_cast<std::size_t>(piece.to - piece.from) * sizeof(std::uint32_t));
        } else if (piece.shift > 0) {
            for (int i = 0; i < rows.count; ++i) repeatColumns(rows.line[i], piece.from, piece.to, piece.shift);
        } else {
            const std::uint32_t* pixels =
                dotPixels(piece, upper, lower, rows) - dotStart_[static_cast<std::size_t>(piece.dot)];
            for (int i = 0; i < rows.count; ++i, pixels += widestDot_)
                for (int x = piece.from; x < piece.to; ++x) rows.line[i][x] = pixels[x];
        }
    }
}

void CrtScaler::scale(ImageView source, const SharpScale& scale, PixelTarget destination) {
    scaleArea(source, scale, destination, {0, 0, source.width, source.height});
}

Area CrtScaler::scaleArea(ImageView source, const SharpScale& scale, PixelTarget destination, Area sourceArea) {
    if (source.width <= 0 || source.height <= 0 || scale.target.width() <= 0 || scale.target.height() <= 0 ||
        sourceArea.empty())
        return {};
    prepare(source, scale);
    const Span dots{sourceArea.left, sourceArea.right}, lines{sourceArea.top, sourceArea.bottom};
    const auto inside = [](int v, Span s) { return v >= s.first && v < s.end; };
    const Span columns =
        reachedRun(columns_, [&](const ColumnTaps& t) { return t.first < dots.end && t.first + t.count > dots.first; });
    const Span rows =
        reachedRun(rows_, [&](const RowWeights& r) { return inside(r.upperRow, lines) || inside(r.lowerRow, lines); });
    if (columns.empty() || rows.empty()) return {};
    // The dots that the columns reach, and the lines that the rows do.
    const ColumnTaps& left = columns_[static_cast<std::size_t>(columns.first)];
    const ColumnTaps& right = columns_[static_cast<std::size_t>(columns.end - 1)];
    const Span reached{left.first, right.first + right.count};
    for (int i = 0; i < samples; ++i)
        samplesAt_[i] = reached.first + (2 * i + 1) * (reached.end - reached.first) / (2 * samples);
    findLineIds(source, {rows_[static_cast<std::size_t>(rows.first)].upperRow,
                         rows_[static_cast<std::size_t>(rows.end - 1)].lowerRow + 1},
                reached);
    const auto at = [&](int r) { return source.pixels + static_cast<std::size_t>(r) * source.width; };
    const auto rowAt = [&](int y) {
        return destination.pixels + (scale.target.top + y) * destination.pitch + scale.target.left;
    };
    // Rows of the same two lines one plan, made once.
    for (int y = rows.first; y < rows.end;) {
        const RowWeights& row = rows_[static_cast<std::size_t>(y)];
        int next = y + 1;
        while (next < rows.end && rows_[static_cast<std::size_t>(next)].upperRow == row.upperRow &&
               rows_[static_cast<std::size_t>(next)].lowerRow == row.lowerRow)
            ++next;
        const LinesAbove above = linesLikeAbove(source, y, rows.first);
        const int distance = above.distance;
        bool planned = false, plannedAlone = false;
        const auto thenOf = [&](int r) { return distance > 0 ? rowLinesUp(r, distance, rows.first) : -1; };
        while (y < next) {
            const int then = thenOf(y);
            if (then >= 0 && above.same) {  // the row drawn from the same lines
                std::memcpy(rowAt(y) + columns.first, rowAt(then) + columns.first,
                            static_cast<std::size_t>(columns.end - columns.first) * sizeof(std::uint32_t));
                ++y;
                continue;
            }
            if (then >= 0 ? !planned : !plannedAlone) {
                planRow(at(row.upperRow), at(row.lowerRow), then >= 0 ? at(row.upperRow - distance) : nullptr,
                        then >= 0 ? at(row.lowerRow - distance) : nullptr, columns, reached);
                planned = then >= 0;
                plannedAlone = then < 0;
            }
            // The next row along with it where it takes the same plan (then
            // not the same lines, or this row would have been a copy).
            Rows drawn{1, {&rows_[static_cast<std::size_t>(y)]}, {rowAt(y)}, {then >= 0 ? rowAt(then) : nullptr}};
            const int second = pairs_ && y + 1 < next ? thenOf(y + 1) : -2;
            if (second != -2 && (second >= 0) == (then >= 0)) {
                drawn.count = 2;
                drawn.weights[1] = &rows_[static_cast<std::size_t>(y) + 1];
                drawn.line[1] = rowAt(y + 1);
                drawn.then[1] = second >= 0 ? rowAt(second) : nullptr;
            }
            drawRows(source, drawn);
            y += drawn.count;
        }
    }
    return {columns.first, rows.first, columns.end, rows.end};
}

}  // namespace vantimor
