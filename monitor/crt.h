// The monitor as a VGA CRT at 31.5 kHz shows the picture: the mode's rows as
// scanlines (200-line modes scanned twice, so 400), each the light of a beam
// spot that is wider for bright dots than for dark ones, the dots along a line
// blended as the spot passes, and an aperture grille of red, green and blue
// stripes at the screen's own pixels. Dark gaps between the scanlines only
// where each scanline gets 3 screen pixels or more; below that, the spot's
// softness alone, so no uneven lines. Light adds in linear light. Integer work
// from tables (floating point only where the tables are made, from + - * /),
// so that every build makes the same pixels.
#pragma once

#include <cstdint>
#include <vector>

#include "monitor/layout.h"
#include "monitor/resample.h"

namespace vantimor {

// Where red is in a 32-bit pixel: 0xFFRRGGBB (the window) or the bytes
// R G B A (the web page's canvas). The colours are worked alike; only the
// order of the mask's stripes needs it, so that both show red at the left.
enum class PixelOrder { argb, rgba };

// The scanlines that a picture of `rows` rows is drawn with: a 200-line mode's
// rows twice each, every other mode's once.
int crtScanlines(int rows);

// Whether a picture of `rows` rows drawn `height` pixels high shows dark gaps
// between its scanlines: where each scanline gets 3 pixels or more.
bool crtGapsShown(int rows, int height);

// Whether the mask (triads of 3 pixels) is drawn on a picture `width` pixels
// wide: from 960, where a 320-dot line gets a triad a dot or more.
bool crtMaskShown(int width);

// Draws images of one size into one target rectangle in the CRT look; keeps
// its tables (made once per size) between pictures. The same shape as
// Resampler, so that a host can hold either.
class CrtScaler {
public:
    explicit CrtScaler(PixelOrder order = PixelOrder::argb) : order_(order) {}

    // Writes the image into the destination's rectangle scale.target (only
    // the rectangle is used: the factors are sharp scaling's).
    void scale(ImageView source, const SharpScale& scale, PixelTarget destination);
    // Writes only the part of that rectangle that a part of the source
    // reaches; returns that part, counted from the rectangle's top left.
    Area scaleArea(ImageView source, const SharpScale& scale, PixelTarget destination, Area sourceArea);

    // Dots, rows or columns from first to end, end left out.
    struct Span {
        int first = 0, end = 0;
        bool empty() const { return first >= end; }
    };

    // A screen column's dots along the line: `count` dots from `first`, each
    // weighing weight[i] / 256 (they add up to 256).
    struct ColumnTaps {
        int centre = 0;  // the dot the column's middle is in
        int first = 0, count = 1;
        int weight[3] = {256, 0, 0};
    };
    // A screen row's two nearest scanlines, as source rows, and the part of
    // each one's light that reaches the row, by the dot's brightness class
    // (its brightest channel / 16), in 1/4096; `phase` names rows of equal
    // weights.
    struct RowWeights {
        int upperRow = 0, lowerRow = 0, phase = 0;
        std::int32_t upper[16] = {}, lower[16] = {};
    };

private:
    // Columns from to to of a row: as those of a row drawn before with the
    // same weights (asThen), as those `shift` to the left, or dot by dot.
    // A dot's piece also holds what the dot's pixels depend on besides
    // the row's weights.
    struct Piece {
        enum : int { asThen = 0, byDots = -1 };
        int from = 0, to = 0, shift = byDots;
        int dot = 0;
        std::uint32_t hash = 0, key[7] = {};
    };
    // A remembered dot is a slot of slotWords_ words, in one or two cache
    // lines: by what its pixels depend on (the weights plus one of the row,
    // 0 in a slot not used, and of a second row drawn with it, else 0; then
    // the dot's piece's key), then its pixels in the row (and the second).
    static constexpr int keyWords = 9;
    // The rows drawn by one pass over a plan: one, or two of the same lines.
    struct Rows {
        int count = 1;
        const RowWeights* weights[2] = {};
        std::uint32_t* line[2] = {};
        const std::uint32_t* then[2] = {};
    };
    // The periods tried along a row: periodDots_ times 1, 2, 4 and 8.
    static constexpr int periods = 4;

    void prepare(ImageView source, const SharpScale& scale);
    void prepareColumns();
    void prepareDots();
    void prepareMask();
    void prepareRows();
    void findLineIds(ImageView source, Span lines, Span dots);
    int rowLinesUp(int y, int lines, int firstDrawn) const;
    // How many lines up lines like a row's are, and whether they are the same.
    struct LinesAbove {
        int distance = 0;
        bool same = false;
    };
    LinesAbove linesLikeAbove(ImageView source, int y, int firstDrawn);
    void planRow(const std::uint32_t* upper, const std::uint32_t* lower, const std::uint32_t* upperThen,
                 const std::uint32_t* lowerThen, Span columns, Span dots);
    void drawRows(ImageView source, const Rows& rows);
    Piece dotPiece(const std::uint32_t* upper, const std::uint32_t* lower, int dot) const;
    const std::uint32_t* dotPixels(const Piece& piece, const std::uint32_t* upper, const std::uint32_t* lower,
                                   const Rows& rows);
    const std::uint32_t* workOutDot(const Piece& piece, const std::uint32_t* upper, const std::uint32_t* lower,
                                    const Rows& rows, std::size_t slot);
    std::uint32_t pixelAt(const std::uint32_t* upper, const std::uint32_t* lower, const RowWeights& row,
                          int column) const;
    // The pixel of linear light `light` (three channels, 256 times) under the
    // mask's stripe `phase`.
    std::uint32_t finish(const std::int32_t light[3], int phase) const;

    PixelOrder order_;
    Size source_;
    Area target_;
    bool prepared_ = false;
    std::vector<ColumnTaps> columns_;
    std::vector<RowWeights> rows_;
    // The columns whose middle is in each dot (from dotStart_[x] to
    // dotStart_[x + 1]), and which of the kinds of such columns they are.
    std::vector<int> dotStart_, dotKind_;
    int widestDot_ = 0;
    // The fewest dots whose columns are whole triads, so that the pixels of
    // a row repeat where its dots do (0: none that few).
    int periodDots_ = 0;
    // For a run of dots [x0, x1): the columns that only it reaches are
    // interiorStart_[x0] to interiorEnd_[x1].
    std::vector<int> interiorStart_, interiorEnd_;
    // By period, then dot: the first dot from there on whose columns do not
    // repeat those a period to the left.
    std::vector<int> periodicEnd_;
    int periodShift_[periods] = {};  // by period, the columns of its dots (0: not tried)
    std::int32_t mask_[3][3] = {};  // by stripe, then byte: the gain in 1/4096
    // By row: the nearest row above with the same weights and distance between its lines (-1: none).
    std::vector<int> above_;
    // By row, its two lines apart from the weights, for the searches up the rows.
    struct RowLines {
        int upper = 0, lower = 0;
    };
    std::vector<RowLines> lines_;
    // The dots a call judges rows' likeness by.
    static constexpr int samples = 16;
    int samplesAt_[samples] = {};
    // The pieces of the rows of the lines being drawn.
    std::vector<Piece> plan_;
    // By line, for the lines of a call: the same number for lines of the same dots.
    std::vector<int> lineIds_;
    std::vector<std::uint32_t> remembered_;
    std::size_t firstSlot_ = 0;  // where in remembered_ the slots begin, on a cache line
    std::size_t slotWords_ = 0;
    bool pairs_ = false;  // whether a slot has room for the pixels of two rows
    std::uint32_t* slot(std::size_t i) { return remembered_.data() + firstSlot_ + i * slotWords_; }
};

}  // namespace vantimor
