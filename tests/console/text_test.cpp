/*
 * Checks printing, cursor movement, scrolling and colours of the text calls. The PrintTest cases
 * run in the text mode and in three graphics modes: each prints through text::print, builds the
 * wanted screen in an Expected, and compares it with the rows that readRow recovers from cells or
 * pixels. Positions are written in terms of the mode's own columns and rows, counted from 1. The
 * TextMode tests look at the attribute bytes directly, which exist only in the cells of mode 0.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/fault.h"
#include "platform/graphics.h"
#include "platform/text.h"
#include "screen_reading.h"

namespace vantimor {
namespace {

using testing::adapterIn;
using testing::columnsOf;
using testing::readRow;
using testing::rowsOf;

// Letters and digits in turn, so that where a text wrapped shows.
std::string pattern(int length, int offset = 0) {
    // 36 symbols, so the text repeats after 36 characters; an offset of 1 makes every position
    // differ from the unshifted text.
    const std::string symbols = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string s;
    for (int i = 0; i < length; ++i) s += symbols[(i + offset) % symbols.size()];
    return s;
}

// A blank screen model with text written at (row, column), wrapping at the row end.
struct Expected {
    std::vector<std::string> rows;
    Expected(int columns, int rowCount) : rows(rowCount, std::string(columns, ' ')) {}
    void put(int row, int column, const std::string& text) {
        for (const char c : text) {
            // The wrap comes before a character is written, not after the last one, so a text that
            // just fills a row does not touch the next. The model never scrolls: the caller must
            // pass a text that ends within its rows.
            if (column > static_cast<int>(rows[0].size())) {
                column = 1;
                ++row;
            }
            rows[row - 1][column - 1] = c;
            ++column;
        }
    }
};

// Compares whole rows from top to bottom, so a stray character outside the printed text fails as
// well.
void expectScreen(const Adapter& a, const Expected& expected) {
    for (int row = 1; row <= rowsOf(a); ++row) EXPECT_EQ(readRow(a, row), expected.rows[row - 1]) << "row " << row;
}

void expectCursor(const Adapter& a, int row, int column) {
    // The column may be one past the last, which stands for a full row whose wrap is still to
    // come.
    const TextCursor& c = a.cursors[a.activePage];
    EXPECT_EQ(c.row, row);
    EXPECT_EQ(c.column, column);
}

template <typename F>
void expectIllegal(F&& f) {
    // Returning without a throw is a failure too. An exception of another type is not caught here
    // and reaches GoogleTest.
    try {
        f();
        ADD_FAILURE() << "no fault raised";
    } catch (const PcFault& fault) {
        EXPECT_EQ(fault.message, "Illegal function call");
    }
}

// --- the same cases in the text mode and on graphics screens ---

class PrintTest : public ::testing::TestWithParam<int> {};

// The function names each instance after its mode, as in mode12; GoogleTest accepts only letters,
// digits and underscores there.
INSTANTIATE_TEST_SUITE_P(Modes, PrintTest, ::testing::Values(0, 1, 9, 12),
                         [](const auto& info) { return "mode" + std::to_string(info.param); });

struct Place {
    int row, column;
};

struct RowEndCase {
    const char* name;
    int column;  // where the cursor starts in row 1
    int length;
    bool lineEnd;
    Place text;    // where the text begins
    Place cursor;  // where the cursor ends
};

TEST_P(PrintTest, AtTheRowEnd) {
    const int n = columnsOf(adapterIn(GetParam()));
    // A text that does not fit in the rest of the row begins on the next one, unless it already
    // starts in column 1. With n = 80, three characters from column 78 just fit, but from 79 they
    // start in row 2. Without a line end a filled row leaves the cursor in column 81. One hundred
    // characters from column 5 fill row 2 and put 20 in row 3, so the cursor ends in column 21.
    const RowEndCase cases[] = {
        {"fills the rest of the row", n - 2, 3, true, {1, n - 2}, {2, 1}},
        {"fills the rest, no line end", n - 2, 3, false, {1, n - 2}, {1, n + 1}},
        {"one short of the end", n - 3, 3, false, {1, n - 3}, {1, n}},
        {"does not fit", n - 1, 3, true, {2, 1}, {3, 1}},
        {"does not fit, no line end", n, 2, false, {2, 1}, {2, 3}},
        {"a full row", 1, n, true, {1, 1}, {2, 1}},
        {"longer than a row", 1, n + 20, true, {1, 1}, {3, 1}},
        {"longer than a row, not at column 1", 5, n + 20, false, {2, 1}, {3, 21}},
        {"two full rows", 1, 2 * n, false, {1, 1}, {2, n + 1}},
        {"nothing", n, 0, false, {1, n}, {1, n}},
    };
    for (const RowEndCase& c : cases) {
        SCOPED_TRACE(c.name);
        Adapter a = adapterIn(GetParam());
        text::moveCursor(a, 1, c.column);
        text::print(a, pattern(c.length), c.lineEnd);
        Expected expected(n, rowsOf(a));
        expected.put(c.text.row, c.text.column, pattern(c.length));
        expectScreen(a, expected);
        expectCursor(a, c.cursor.row, c.cursor.column);
    }
}

TEST_P(PrintTest, FullRow) {
    Adapter a = adapterIn(GetParam());
    const int n = columnsOf(a);
    text::print(a, pattern(n), false);
    expectCursor(a, 1, n + 1);
    text::print(a, "", true);  // the line end moves one row only
    expectCursor(a, 2, 1);

    // Row 2 is filled to its end again, this time followed by text instead of a line end, to show
    // that the delayed wrap happens then.
    text::print(a, pattern(n, 1), false);
    text::print(a, "Q", false);  // a new line is begun first
    Expected expected(n, rowsOf(a));
    expected.put(1, 1, pattern(n));
    expected.put(2, 1, pattern(n, 1));
    expected.put(3, 1, "Q");
    expectScreen(a, expected);
    expectCursor(a, 3, 2);
}

TEST_P(PrintTest, RestOfRow) {
    Adapter a = adapterIn(GetParam());
    const int n = columnsOf(a);
    // A row full of X shows that a line end moves the cursor without blanking what stands to the
    // right of it.
    text::print(a, std::string(n, 'X'), true);
    text::moveCursor(a, 1, 3);
    text::print(a, "ab", true);
    Expected expected(n, rowsOf(a));
    expected.put(1, 1, "XXab" + std::string(n - 4, 'X'));
    expectScreen(a, expected);
    expectCursor(a, 2, 1);
}

struct BottomCase {
    const char* name;
    int column;  // where the cursor starts in the bottom row
    std::string text;
    bool lineEnd;
    int scrolls;
    Place text_;   // where the text ends up after the scrolling
    Place cursor;
};

TEST_P(PrintTest, Scrolls) {
    const Adapter shape = adapterIn(GetParam());
    const int n = columnsOf(shape), last = rowsOf(shape);
    const std::string longText = pattern(n + 3);
    // A text that does not fit on the bottom row scrolls twice with a line end: once to get a new
    // row and once for the line end. Filling the bottom row exactly without a line end scrolls
    // nothing, as the wrap is still to come.
    const BottomCase cases[] = {
        {"line end", 1, "LAST", true, 1, {last - 1, 1}, {last, 1}},
        {"fills the bottom row", n - 2, "XYZ", true, 1, {last - 1, n - 2}, {last, 1}},
        {"fills the bottom row, no line end", n - 2, "XYZ", false, 0, {last, n - 2}, {last, n + 1}},
        {"does not fit on the bottom row", n - 1, "XYZ", true, 2, {last - 1, 1}, {last, 1}},
        {"wraps past the bottom row", 1, longText, false, 1, {last - 1, 1}, {last, 4}},
    };
    for (const BottomCase& c : cases) {
        SCOPED_TRACE(c.name);
        Adapter a = adapterIn(GetParam());
        // Each row labelled, to see it move.
        std::vector<std::string> labels;
        for (int row = 1; row <= last; ++row) {
            labels.push_back("R" + std::to_string(row));
            text::moveCursor(a, row, 1);
            // Printed without a line end, or the label in the bottom row would already scroll the
            // screen.
            text::print(a, labels.back(), false);
        }
        text::moveCursor(a, last, c.column);
        text::print(a, c.text, c.lineEnd);

        Expected expected(n, last);
        // After two scrolls on 25 rows, row 1 shows R3 and row 23 shows R25. The text is put in
        // afterwards, as on the screen, because it may cover a label.
        for (int row = 1; row <= last - c.scrolls; ++row) expected.put(row, 1, labels[row - 1 + c.scrolls]);
        expected.put(c.text_.row, c.text_.column, c.text);
        expectScreen(a, expected);
        expectCursor(a, c.cursor.row, c.cursor.column);
    }
}

TEST_P(PrintTest, NewLine) {
    Adapter a = adapterIn(GetParam());
    const int last = rowsOf(a);
    text::moveCursor(a, 3, 7);
    text::newLine(a);
    expectCursor(a, 4, 1);
    text::print(a, "TOP", false);
    text::moveCursor(a, last, 5);
    text::newLine(a);
    expectCursor(a, last, 1);
    // TOP was printed in row 4; the new line at the bottom moved it up by one.
    EXPECT_EQ(readRow(a, 3).substr(0, 3), "TOP");
}

TEST_P(PrintTest, SizeAndCursorErrors) {
    Adapter a = adapterIn(GetParam());
    const int n = columnsOf(a), last = rowsOf(a);
    // The size the screen already has is accepted; the sizes below are picked to differ from it in
    // whichever mode runs.
    text::setTextSize(a, n, last);
    expectIllegal([&] { text::setTextSize(a, n == 80 ? 40 : 80, last); });
    expectIllegal([&] { text::setTextSize(a, n, last == 25 ? 30 : 25); });
    expectIllegal([&] { text::setTextSize(a, 0, 0); });

    text::moveCursor(a, last, n);
    expectCursor(a, last, n);
    for (const Place p : {Place{0, 1}, Place{last + 1, 1}, Place{1, 0}, Place{1, n + 1}, Place{-1, -1}}) {
        SCOPED_TRACE(std::to_string(p.row) + "," + std::to_string(p.column));
        expectIllegal([&] { text::moveCursor(a, p.row, p.column); });
        // The move must be refused as a whole: a valid row with a bad column, as in 1,0, may not
        // change the row.
        expectCursor(a, last, n);  // unmoved
    }
}

// --- the text mode's attributes ---

TEST(TextMode, Attribute) {
    struct Case {
        int foreground, background;
        std::uint8_t attribute;
    };
    // The attribute is the low three bits of the background above the low four of the foreground:
    // 31 on 9 becomes 15 on 1, 0x1F, and -1 on 7 becomes 15 on 7, 0x7F.
    const Case cases[] = {{7, 0, 0x07}, {14, 1, 0x1E}, {31, 9, 0x1F}, {-1, 7, 0x7F}, {0, 15, 0x70}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.foreground) + " on " + std::to_string(c.background));
        Adapter a = adapterIn(0);
        text::setTextColor(a, c.foreground, c.background);
        text::print(a, "Hi", false);
        EXPECT_EQ(a.cells[0].attribute, c.attribute);
        EXPECT_EQ(a.cells[1].attribute, c.attribute);
        EXPECT_EQ(a.cells[2].attribute, 0x07);  // untouched
    }
}

TEST(TextMode, ScrollAttribute) {
    Adapter a = adapterIn(0);
    text::setTextColor(a, 2, 0);
    text::moveCursor(a, 25, 1);
    text::print(a, "green", false);
    text::setTextColor(a, 15, 4);
    text::newLine(a);
    // Index 23 * 80 is row 24, column 1. The scrolled text keeps the colours it was printed in,
    // while the new bottom row is blanked in the current ones, 15 on 4, which is 0x4F.
    EXPECT_EQ(a.cells[23 * 80].character, 'g');
    EXPECT_EQ(a.cells[23 * 80].attribute, 0x02);
    for (int column = 0; column < 80; ++column) {
        EXPECT_EQ(a.cells[24 * 80 + column].character, ' ');
        EXPECT_EQ(a.cells[24 * 80 + column].attribute, 0x4F);
    }
}

}  // namespace
}  // namespace vantimor
