#include "desktop/notice.h"

#include <algorithm>
#include <cstddef>

#include "platform/font.h"
#include "tools/code_page_437.h"

namespace vantimor::desktop {

namespace {

constexpr std::uint32_t boxColour = 0xC0000000;   // black, three quarters opaque
constexpr std::uint32_t textColour = 0xFFF0F0F0;  // light grey
constexpr int largestLines = 4;
// The font's size is a whole multiple of its cells: one for each 480 rows of
// the monitor, so a line holds about seventy characters at any size.
constexpr int rowsPerScale = 480;  // rounded: 720 rows and more draw it twice as large

// The PC's character for a code point; '?' where its font has none.
std::uint8_t pcCharacter(char32_t c) {
    if (c == 0) return '?';
    const auto* at = std::find(codePage437.begin(), codePage437.end(), c);
    return at == codePage437.end() ? '?' : static_cast<std::uint8_t>(at - codePage437.begin());
}

// The text in the PC's characters; a byte that is no part of UTF-8 is one '?'.
std::string pcText(const std::string& utf8) {
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<std::uint8_t>(utf8[i]);
        const int more = lead < 0x80 ? 0 : (lead >> 5) == 6 ? 1 : (lead >> 4) == 14 ? 2 : (lead >> 3) == 30 ? 3 : -1;
        char32_t c = more == 0 ? lead : lead & (0x3F >> more);
        bool whole = more >= 0 && i + more < utf8.size();
        for (int k = 1; whole && k <= more; ++k) {
            const auto next = static_cast<std::uint8_t>(utf8[i + k]);
            whole = (next & 0xC0) == 0x80;
            c = (c << 6) | (next & 0x3F);
        }
        out += static_cast<char>(whole ? pcCharacter(c) : '?');
        i += whole ? more + 1 : 1;
    }
    return out;
}

// Lines of at most `width` characters, broken at spaces where a word fits.
std::vector<std::string> wrapped(const std::string& text, std::size_t width) {
    std::vector<std::string> lines;
    std::size_t from = 0;
    while (from < text.size() && lines.size() < largestLines) {
        std::size_t end = std::min(text.size(), from + width);
        if (end < text.size()) {
            const std::size_t space = text.rfind(' ', end);
            if (space != std::string::npos && space > from) end = space;
        }
        lines.push_back(text.substr(from, end - from));
        from = end;
        while (from < text.size() && text[from] == ' ') ++from;
    }
    if (from < text.size()) lines.back().replace(lines.back().size() - std::min<std::size_t>(3, lines.back().size()),
                                                 3, "...");
    return lines;
}

void drawGlyph(NoticeImage& image, std::uint8_t character, int x, int y, int scale) {
    const std::uint16_t* rows = textGlyph(character);
    const int width = image.at.width();
    for (int row = 0; row < textCellHeight * scale; ++row) {
        const std::uint16_t bits = rows[row / scale];
        std::uint32_t* line = image.pixels.data() + static_cast<std::size_t>(y + row) * width + x;
        for (int column = 0; column < textCellWidth * scale; ++column)
            if (bits & (1u << (textCellWidth - 1 - column / scale))) line[column] = textColour;
    }
}

// The box at the foot of the monitor, centred, its lines drawn in.
NoticeImage drawNotice(const std::string& text, Area monitor, int serial) {
    NoticeImage image;
    image.serial = serial;
    const int scale = std::max(1, (monitor.height() + rowsPerScale / 2) / rowsPerScale);
    const int cellWidth = textCellWidth * scale, cellHeight = textCellHeight * scale;
    const int pad = cellWidth, margin = cellHeight / 2;
    const int room = (monitor.width() - 2 * (pad + margin)) / cellWidth;
    if (room < 1 || text.empty()) return image;
    const std::vector<std::string> lines = wrapped(text, static_cast<std::size_t>(room));
    std::size_t longest = 0;
    for (const std::string& line : lines) longest = std::max(longest, line.size());
    const int width = static_cast<int>(longest) * cellWidth + 2 * pad;
    const int height = static_cast<int>(lines.size()) * cellHeight + cellHeight / 2;
    if (height + 2 * margin > monitor.height()) return image;
    image.at = areaAt(monitor.left + (monitor.width() - width) / 2, monitor.bottom - margin - height, width, height);
    image.pixels.assign(static_cast<std::size_t>(width) * height, boxColour);
    for (std::size_t n = 0; n < lines.size(); ++n)
        for (std::size_t c = 0; c < lines[n].size(); ++c)
            drawGlyph(image, static_cast<std::uint8_t>(lines[n][c]), pad + static_cast<int>(c) * cellWidth,
                      cellHeight / 4 + static_cast<int>(n) * cellHeight, scale);
    return image;
}

std::uint32_t* pixelAt(PixelTarget canvas, int x, int y) { return canvas.pixels + y * canvas.pitch + x; }

}  // namespace

void Notice::show(const std::string& text, double now) {
    text_ = pcText(text);
    until_ = now + seconds;
}

bool Notice::expire(double now) {
    if (!showing() || now < until_) return false;
    text_.clear();
    return true;
}

const NoticeImage& Notice::image(Area monitor) {
    if (text_ != drawnText_ || !(monitor == drawnFor_)) {
        image_ = drawNotice(text_, monitor, image_.serial + 1);
        drawnText_ = text_;
        drawnFor_ = monitor;
    }
    return image_;
}

std::uint32_t blendNotice(std::uint32_t notice, std::uint32_t under) {
    const std::uint32_t a = notice >> 24;
    std::uint32_t out = under & 0xFF000000;
    for (int shift = 0; shift < 24; shift += 8) {
        const std::uint32_t over = (notice >> shift) & 0xFF, below = (under >> shift) & 0xFF;
        out |= ((over * a + below * (255 - a) + 127) / 255) << shift;
    }
    return out;
}

Area NoticeCover::lift(PixelTarget canvas) {
    const Area was = at_;
    for (int y = 0; y < was.height(); ++y)
        std::copy_n(under_.data() + static_cast<std::size_t>(y) * was.width(), was.width(),
                    pixelAt(canvas, was.left, was.top + y));
    at_ = {};
    return was;
}

Area NoticeCover::lay(const NoticeImage& notice, PixelTarget canvas) {
    at_ = notice.at;
    under_.resize(static_cast<std::size_t>(at_.width()) * std::max(at_.height(), 0));
    for (int y = 0; y < at_.height(); ++y) {
        std::uint32_t* row = pixelAt(canvas, at_.left, at_.top + y);
        const std::size_t first = static_cast<std::size_t>(y) * at_.width();
        std::copy_n(row, at_.width(), under_.data() + first);
        for (int x = 0; x < at_.width(); ++x) row[x] = blendNotice(notice.pixels[first + x], row[x]);
    }
    return at_;
}

}  // namespace vantimor::desktop
