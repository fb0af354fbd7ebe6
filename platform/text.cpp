#include "platform/text.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "platform/decimal.h"
#include "platform/fault.h"
#include "platform/font.h"
#include "platform/graphics.h"

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "glyph rows are stored as little-endian words");

namespace vantimor::text {

namespace {

int columnsOf(const Adapter& a) { return a.spec->textColumns; }
int rowsOf(const Adapter& a) { return a.spec->textRows; }

TextCursor& cursorOf(Adapter& a) { return a.cursors[a.spec->graphics ? a.activePage : 0]; }

std::uint8_t textAttribute(const Adapter& a) {
    return static_cast<std::uint8_t>(((a.textBackground & 7) << 4) | (a.textForeground & 15));
}

bool onScreen(const Adapter& a, const TextCursor& at) {
    if (at.row < 1 || at.row > rowsOf(a) || at.column < 1 || at.column > columnsOf(a)) return false;
    if (!a.spec->graphics) return a.cells.size() >= static_cast<std::size_t>(rowsOf(a)) * columnsOf(a);
    const std::size_t pageSize = static_cast<std::size_t>(a.spec->width) * a.spec->height;
    return a.activePage >= 0 && a.pixels.size() >= pageSize * (a.activePage + 1);
}

// Everything moves up one row; the new bottom row is blank.
void scrollUp(Adapter& a) {
    if (!onScreen(a, TextCursor{})) return;
    if (a.spec->graphics) {
        const std::size_t width = a.spec->width;
        const std::size_t rowBytes = width * a.spec->cellHeight;
        const std::size_t pageBytes = width * a.spec->height;
        std::uint8_t* page = pagePixels(a, a.activePage);
        std::memmove(page, page + rowBytes, pageBytes - rowBytes);
        std::memset(page + pageBytes - rowBytes, 0, rowBytes);
        markPage(a, a.activePage);
        return;
    }
    const std::size_t columns = columnsOf(a);
    const std::size_t total = columns * rowsOf(a);
    const TextCell blank{' ', textAttribute(a)};
    for (std::size_t i = 0; i + columns < total; ++i) a.cells[i] = a.cells[i + columns];
    for (std::size_t i = total - columns; i < total; ++i) a.cells[i] = blank;
    markPage(a, 0);
}

// A glyph row's eight bits as eight bytes of 0 or 1, bit 7 first in memory.
constexpr std::array<std::uint64_t, 256> glyphRowBytes = [] {
    std::array<std::uint64_t, 256> table{};
    for (int bits = 0; bits < 256; ++bits)
        for (int bit = 0; bit < 8; ++bit)
            if (bits >> (7 - bit) & 1) table[bits] |= std::uint64_t{1} << (8 * bit);
    return table;
}();

void drawGlyph(Adapter& a, const TextCursor& at, std::uint8_t character) {
    const ModeSpec& spec = *a.spec;
    const std::uint8_t colour = static_cast<std::uint8_t>(graphics::reduceColour(spec, a.textForeground));
    const std::uint8_t* rows = glyph(spec.cellHeight, character);
    std::uint8_t* page = pagePixels(a, a.activePage);
    const std::size_t x0 = static_cast<std::size_t>(8) * (at.column - 1);
    const std::size_t y0 = static_cast<std::size_t>(spec.cellHeight) * (at.row - 1);
    for (int r = 0; r < spec.cellHeight; ++r) {
        const std::uint64_t pixels = glyphRowBytes[rows[r]] * colour;  // bytes of 0 or 1: no carries
        std::memcpy(page + (y0 + r) * spec.width + x0, &pixels, sizeof pixels);
    }
    markRows(a, a.activePage, static_cast<int>(y0), static_cast<int>(y0) + spec.cellHeight - 1);
}

void putCharacter(Adapter& a, const TextCursor& at, std::uint8_t character) {
    if (!onScreen(a, at)) return;  // a screen that video memory does not back shows nothing
    if (a.spec->graphics) {
        drawGlyph(a, at, character);
        return;
    }
    const std::size_t index = static_cast<std::size_t>(at.row - 1) * columnsOf(a) + (at.column - 1);
    a.cells[index] = TextCell{character, textAttribute(a)};
    markRows(a, 0, at.row - 1, at.row - 1);
}

}  // namespace

void setTextSize(Adapter& a, int columns, int rows) {
    if (columns != columnsOf(a) || rows != rowsOf(a)) raiseFault(illegalFunctionCall);
}

void setTextColor(Adapter& a, int foreground, int background) {
    if (a.spec->graphics) {
        a.textForeground = graphics::reduceColour(*a.spec, foreground);
        a.textBackground = 0;
    } else {
        a.textForeground = foreground & 15;
        a.textBackground = background & 7;
    }
}

void moveCursor(Adapter& a, int row, int column) {
    if (row < 1 || row > rowsOf(a) || column < 1 || column > columnsOf(a)) raiseFault(illegalFunctionCall);
    cursorOf(a) = TextCursor{row, column};
}

void newLine(Adapter& a) {
    TextCursor& cursor = cursorOf(a);
    cursor.column = 1;
    if (cursor.row < rowsOf(a)) ++cursor.row;
    else scrollUp(a);
}

void print(Adapter& a, const Text& text, bool lineEnd) {
    TextCursor& cursor = cursorOf(a);
    const std::size_t room = static_cast<std::size_t>(columnsOf(a) - cursor.column + 1);
    if (text.size() > room && cursor.column != 1) newLine(a);
    for (const char c : text) {
        if (cursor.column > columnsOf(a)) newLine(a);
        putCharacter(a, cursor, static_cast<std::uint8_t>(c));
        ++cursor.column;
    }
    if (lineEnd) newLine(a);
}

namespace {

std::string formatInteger(double value) {
    constexpr double limit = 9.2e18;  // well inside the 64-bit range
    const double clamped = std::isnan(value) ? 0.0 : std::fmax(-limit, std::fmin(limit, value));
    const long long n = static_cast<long long>(clamped);
    std::string out(1, n < 0 ? '-' : ' ');
    decimal::appendDecimal(out, n < 0 ? 0ULL - static_cast<unsigned long long>(n) : static_cast<unsigned long long>(n));
    return out += ' ';
}

// The value as the program's single: out of range means infinite.
float toSingle(double value) {
    constexpr double top = std::numeric_limits<float>::max();
    if (value > top) return std::numeric_limits<float>::infinity();
    if (value < -top) return -std::numeric_limits<float>::infinity();
    return static_cast<float>(value);
}

// 7 significant digits, trailing zeros dropped, placed in fixed or E notation.
std::string formatSingleMagnitude(float magnitude) {
    auto [digits, exponent] = decimal::sevenDigits(magnitude);
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    const int n = static_cast<int>(digits.size());

    if (exponent >= 0 && exponent < 7) {
        std::string out = digits.substr(0, std::min(n, exponent + 1));
        if (n < exponent + 1) out.append(exponent + 1 - n, '0');
        if (n > exponent + 1) out.append(".").append(digits, exponent + 1);
        return out;
    }
    if (exponent < 0 && -exponent - 1 + n <= 7) {
        std::string out = ".";
        out.append(-exponent - 1, '0');
        return out.append(digits);
    }

    std::string out = digits.substr(0, 1);
    if (n > 1) out.append(".").append(digits, 1);
    out.append(exponent < 0 ? "E-" : "E+");
    if (std::abs(exponent) < 10) out += '0';
    decimal::appendDecimal(out, std::abs(exponent));
    return out;
}

std::string formatSingle(double value) {
    if (std::isnan(value)) return " 0 ";
    float single = toSingle(value);
    if (std::isinf(single)) single = std::copysign(std::numeric_limits<float>::max(), single);
    if (single == 0.0f) return " 0 ";
    std::string out = single < 0 ? "-" : " ";
    return out.append(formatSingleMagnitude(std::fabs(single))).append(" ");
}

}  // namespace

std::string formatNumber(Number value) {
    return value.integer ? formatInteger(value.value) : formatSingle(value.value);
}

}  // namespace vantimor::text
