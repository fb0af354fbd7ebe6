// The state of the emulated display adapter: what is in video memory and how
// it is shown. Plain data; graphics.h and text.h hold the operations on it.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/fill.h"
#include "platform/modes.h"

namespace vantimor {

struct WorldWindow {
    bool set = false;
    long double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
};

// A point in pixel units after the world mapping: whole numbers for sane
// input, and anything (huge, infinite, NaN) for hostile input.
struct PixelPoint {
    double x = 0, y = 0;
};

struct TextCell {
    std::uint8_t character = ' ';
    std::uint8_t attribute = 0x07;  // background << 4 | foreground
};

struct TextCursor {
    int row = 1;     // counted from 1
    int column = 1;  // counted from 1; columns + 1 means "the row is full"
};

inline constexpr int maxPages = 2;

// Which rows of each page were written, and when: every write takes the next
// number of a count, and each row keeps the number of the last write to it,
// so that any number of watchers can each find what changed since they last
// looked without the adapter knowing of them. Rows are pixel rows, or the
// text mode's rows of cells.
struct RowMarks {
    std::uint64_t writes = 0;       // writes so far
    std::uint64_t wholeScreen = 0;  // the last write that may change every row shown
    // Page after page, each row's last write; as many rows as the text screen until a mode is entered.
    std::vector<std::uint64_t> rows = std::vector<std::uint64_t>(textModeSpec.textRows);
};

struct Adapter {
    const ModeSpec* spec = &textModeSpec;

    // Graphics modes: one colour index a pixel, page after page.
    std::vector<std::uint8_t> pixels;
    // Text mode: the cells of the screen, row after row.
    std::vector<TextCell> cells = std::vector<TextCell>(80 * 25);

    std::array<std::int32_t, 16> palette{};  // colour value of each attribute
    int activePage = 0;
    int visiblePage = 0;
    WorldWindow window;
    PixelPoint lastPoint;

    std::array<TextCursor, maxPages> cursors{};  // one text cursor a page
    int textForeground = 7;
    int textBackground = 0;

    FillWork fill;  // the fills' work space, taken once per mode entry
    RowMarks marks;
};

inline std::uint8_t* pagePixels(Adapter& a, int page) {
    return a.pixels.data() + static_cast<std::size_t>(page) * a.spec->width * a.spec->height;
}
inline const std::uint8_t* pagePixels(const Adapter& a, int page) {
    return a.pixels.data() + static_cast<std::size_t>(page) * a.spec->width * a.spec->height;
}

// Rows a page has for the marks: the text mode's are its rows of cells.
inline int markedRows(const Adapter& a) { return a.spec->graphics ? a.spec->height : a.spec->textRows; }

inline const std::uint64_t* pageMarks(const Adapter& a, int page) {
    return a.marks.rows.data() + static_cast<std::size_t>(page) * markedRows(a);
}

// Rows top to bottom (both included) of a page written now; rows off the
// page are left out.
inline void markRows(Adapter& a, int page, int top, int bottom) {
    const int rows = markedRows(a);
    if (top < 0) top = 0;
    if (bottom > rows - 1) bottom = rows - 1;
    if (top > bottom || a.marks.rows.size() < static_cast<std::size_t>(page + 1) * rows) return;
    const std::uint64_t write = ++a.marks.writes;
    std::uint64_t* marks = a.marks.rows.data() + static_cast<std::size_t>(page) * rows;
    for (int row = top; row <= bottom; ++row) marks[row] = write;
}

inline void markPage(Adapter& a, int page) { markRows(a, page, 0, markedRows(a) - 1); }

// The mode, the colours or the page shown changed: every row may show otherwise.
inline void markWholeScreen(Adapter& a) { a.marks.wholeScreen = ++a.marks.writes; }

}  // namespace vantimor
