#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "platform/font.h"

namespace vantimor {
namespace {

int bitsIn(std::uint8_t row) { return std::popcount(row); }

TEST(Font, CapitalAHasItsShapeInEveryHeight) {
    for (const int height : {8, 14, 16}) {
        SCOPED_TRACE(height);
        const std::uint8_t* a = glyph(height, 'A');
        int inked = 0, widest = 0;
        for (int r = 0; r < height; ++r) {
            inked += a[r] != 0;
            widest = std::max(widest, bitsIn(a[r]));
        }
        EXPECT_GE(inked, height / 2);
        EXPECT_GE(widest, 5);  // the crossbar
        EXPECT_EQ(a[height - 1], 0);  // below the baseline
        if (height > 8) {
            EXPECT_EQ(a[0], 0);
        }
        // The legs: a row near the bottom with ink at both sides and none between.
        const std::uint8_t leg = a[height == 8 ? 5 : height - 5];
        EXPECT_NE(leg & 0xC0, 0) << std::hex << int(leg);
        EXPECT_NE(leg & 0x06, 0) << std::hex << int(leg);
        EXPECT_EQ(leg & 0x38, 0) << std::hex << int(leg);
    }
}

TEST(Font, BlanksAndBlocks) {
    for (const int height : {8, 14, 16}) {
        SCOPED_TRACE(height);
        for (int r = 0; r < height; ++r) {
            EXPECT_EQ(glyph(height, 0)[r], 0);
            EXPECT_EQ(glyph(height, ' ')[r], 0);
            EXPECT_EQ(glyph(height, 219)[r], 0xFF);  // full block
        }
        // The horizontal line of the box characters: one or two full rows only.
        int full = 0, empty = 0;
        for (int r = 0; r < height; ++r) {
            full += glyph(height, 196)[r] == 0xFF;
            empty += glyph(height, 196)[r] == 0;
        }
        EXPECT_GE(full, 1);
        EXPECT_EQ(full + empty, height);
    }
}

TEST(Font, CharactersDiffer) {
    for (const int height : {8, 14, 16}) {
        const auto same = [&](std::uint8_t x, std::uint8_t y) {
            return std::equal(glyph(height, x), glyph(height, x) + height, glyph(height, y));
        };
        EXPECT_FALSE(same('A', 'B'));
        EXPECT_FALSE(same('a', 'A'));
        EXPECT_FALSE(same('0', 'O'));
        EXPECT_FALSE(same(130, 'e'));  // e acute
    }
}

// --- the generator itself, on small fonts made here (gzread passes
// uncompressed files through unchanged) ---

namespace fs = std::filesystem;

struct Glyph {
    std::vector<std::uint8_t> rows;
    std::vector<std::string> utf8;  // single characters, UTF-8
};

void putU16(std::string& s, unsigned v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>(v >> 8);
}
void putU32(std::string& s, unsigned v) {
    putU16(s, v & 0xFFFF);
    putU16(s, v >> 16);
}

std::string psf2(int height, const std::vector<Glyph>& glyphs) {
    std::string s = "\x72\xb5\x4a\x86";
    for (const unsigned v : {0u, 32u, 1u, static_cast<unsigned>(glyphs.size()), unsigned(height), unsigned(height), 8u})
        putU32(s, v);
    for (const Glyph& g : glyphs) s.append(g.rows.begin(), g.rows.end());
    for (const Glyph& g : glyphs) {
        for (const std::string& c : g.utf8) s += c;
        s += "\xfe" "A\xcc\x81";  // a combining sequence, to be skipped
        s += '\xff';
    }
    return s;
}

// PSF1 with a Unicode table of 16-bit code points; 256 glyphs.
std::string psf1(int height, const std::vector<std::pair<std::uint8_t, std::vector<unsigned>>>& marks) {
    std::string s = "\x36\x04";
    s += '\x02';
    s += static_cast<char>(height);
    std::vector<std::vector<unsigned>> table(256);
    for (int g = 0; g < 256; ++g) s.append(height, static_cast<char>(g));  // glyph g: every row g
    for (const auto& [g, codes] : marks) table[g] = codes;
    for (const auto& codes : table) {
        for (const unsigned c : codes) putU16(s, c);
        putU16(s, 0xFFFF);
    }
    return s;
}

class Fontgen : public ::testing::Test {
protected:
    void SetUp() override {
        tool = fs::path(VANTIMOR_BINARY_DIR) / "fontgen";
        if (!fs::exists(tool)) GTEST_SKIP() << "no fontgen built here";
        dir = fs::temp_directory_path() / ("fontgen-test-" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override {
        if (!dir.empty()) fs::remove_all(dir);
    }
    fs::path write(const std::string& name, const std::string& bytes) {
        const fs::path p = dir / name;
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }
    int run(const std::vector<fs::path>& args) {
        std::string command = tool.string();
        for (const fs::path& a : args) command += " '" + a.string() + "'";
        command += " 2>'" + (dir / "stderr").string() + "'";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string errors() {
        std::ifstream in(dir / "stderr");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The rows of one character in the generated table of a height.
    std::vector<int> rowsOf(const fs::path& source, int height, int character) {
        std::ifstream in(source);
        std::string line;
        bool inTable = false;
        const std::string end = "},  // " + std::to_string(character);
        while (std::getline(in, line)) {
            if (line.find("font" + std::to_string(height) + "[256]") != std::string::npos) inTable = true;
            if (!inTable || line.size() < end.size() || line.compare(line.size() - end.size(), end.size(), end) != 0)
                continue;
            std::vector<int> rows;
            const std::size_t open = line.find('{');
            std::istringstream values(line.substr(open + 1, line.find('}') - open - 1));
            std::string v;
            while (std::getline(values, v, ',')) rows.push_back(std::stoi(v, nullptr, 16));
            return rows;
        }
        return {};
    }

    fs::path tool, dir;
};

TEST_F(Fontgen, MapsThePcCharactersThroughEachFontsUnicodeTable) {
    auto rows = [](int height, std::uint8_t v) { return std::vector<std::uint8_t>(height, v); };
    // PSF2: glyph 0 the replacement character, 1 'A', 2 the full block and
    // e acute, 3 a glyph nobody asks for.
    std::vector<Glyph> glyphs16 = {
        {rows(16, 0x55), {"\xef\xbf\xbd"}},
        {rows(16, 0x41), {"A"}},
        {rows(16, 0xFF), {"\xe2\x96\x88", "\xc3\xa9"}},
        {rows(16, 0x99), {"Z"}},
    };
    std::vector<Glyph> glyphs14 = glyphs16;
    for (Glyph& g : glyphs14) g.rows.resize(14);
    // PSF1 for 8 rows: no replacement character, so '?' stands in.
    const fs::path f8 = write("f8.psf", psf1(8, {{0x3F, {'?'}}, {0x41, {'A'}}, {0x11, {0x263A}}, {0x12, {0x00C7}}}));
    const fs::path f14 = write("f14.psf", psf2(14, glyphs14));
    const fs::path f16 = write("f16.psf", psf2(16, glyphs16));
    const fs::path out = dir / "font.cpp";
    ASSERT_EQ(run({out, f8, f14, f16}), 0) << errors();

    using Rows = std::vector<int>;
    EXPECT_EQ(rowsOf(out, 16, 'A'), Rows(16, 0x41));
    EXPECT_EQ(rowsOf(out, 16, 219), Rows(16, 0xFF));
    EXPECT_EQ(rowsOf(out, 16, 130), Rows(16, 0xFF));  // e acute
    EXPECT_EQ(rowsOf(out, 16, 'B'), Rows(16, 0x55));  // missing: the replacement glyph
    EXPECT_EQ(rowsOf(out, 16, 'Z'), Rows(16, 0x99));
    EXPECT_EQ(rowsOf(out, 16, ' '), Rows(16, 0));     // missing but blank
    EXPECT_EQ(rowsOf(out, 16, 0), Rows(16, 0));
    EXPECT_EQ(rowsOf(out, 14, 'A'), Rows(14, 0x41));
    EXPECT_EQ(rowsOf(out, 14, 'B'), Rows(14, 0x55));
    EXPECT_EQ(rowsOf(out, 8, 'A'), Rows(8, 0x41));
    EXPECT_EQ(rowsOf(out, 8, 1), Rows(8, 0x11));    // the smiling face
    EXPECT_EQ(rowsOf(out, 8, 128), Rows(8, 0x12));  // C cedilla
    EXPECT_EQ(rowsOf(out, 8, 'B'), Rows(8, 0x3F));  // missing: '?'
    EXPECT_NE(errors().find("missing"), std::string::npos);
}

TEST_F(Fontgen, RefusesBadInput) {
    std::vector<Glyph> one = {{std::vector<std::uint8_t>(16, 1), {"A"}}};
    const fs::path good16 = write("good16.psf", psf2(16, one));
    const fs::path notFont = write("text.psf", "hello, world\n");
    const fs::path truncated = write("cut.psf", psf2(16, one).substr(0, 40));
    const fs::path out = dir / "font.cpp";

    EXPECT_NE(run({out, dir / "absent.psf.gz", good16, good16}), 0);
    EXPECT_NE(errors().find("absent.psf.gz"), std::string::npos) << errors();
    EXPECT_NE(run({out, notFont, good16, good16}), 0);
    EXPECT_NE(errors().find("not a PSF font"), std::string::npos) << errors();
    EXPECT_NE(run({out, truncated, good16, good16}), 0);
    EXPECT_NE(errors().find("truncated"), std::string::npos) << errors();
    // A 16-row font where the 8-row one belongs.
    EXPECT_NE(run({out, good16, good16, good16}), 0);
    EXPECT_NE(errors().find("16 rows"), std::string::npos) << errors();
    EXPECT_NE(run({out}), 0);
    EXPECT_FALSE(fs::exists(out));
    EXPECT_EQ(run({"--help"}), 0);
}

}  // namespace
}  // namespace vantimor
