// Erasing, drawing one face, the fill-leak guard and the page swap.
#include <gtest/gtest.h>

#include <sstream>

#include "animation/drawing.h"
#include "animation/view.h"
#include "program/fake_pc.h"

namespace vantimor::testing {
namespace {

// The unturned cube: face 0 is the square of corners +-32/31.
struct DrawingFixture : ProgramFixture {
    // Sets the state up by hand, with no menu and no mode entry, so the recorder is empty when a
    // test calls drawFace and pc.calls() holds just the calls of that face.
    DrawingFixture(std::int16_t colorCount, std::int16_t fillMode, bool paged = false) {
        // The mode number stays 12 whatever the colour count. The top colour follows the count, so
        // 16 colours give 15, 4 give 3 and 2 give 1; the first outline and the fill border are
        // expected in it.
        state.mode = {12, 480, paged, colorCount, static_cast<std::int16_t>(colorCount - 1), 1.0f};
        state.settings.fillMode = fillMode;
        state.tileTable = buildTileTable(builtInThresholdMatrix, colorCount);
        // With both angles zero the near corners at z = -1 are scaled by 32 / (32 - 1), which is
        // where 32/31 comes from.
        transformVertices(builtInCubeVertices, 0.0f, 0.0f, state.animation.vertexFrame);
    }
};

// Each call as its name and colour (last integer argument), e.g. "drawLine:15".
std::string outline(const std::vector<std::string>& calls) {
    std::ostringstream out;
    for (const std::string& c : calls) {
        const std::string op = c.substr(0, c.find('('));
        // tellp() is 0 while nothing has been written, so the space goes between entries and not
        // before the first one.
        out << (out.tellp() > 0 ? " " : "") << op;
        if (op == "drawLine" || op == "drawLineTo" || op == "floodFill" || op == "tileFill") {
            const std::size_t comma = c.rfind(',');
            // Takes the text between the last comma and the closing bracket. For
            // "drawLineTo(1.0,2.0,15)" the size is 22 and the comma is at 18, which leaves 2
            // characters, "15".
            out << ":" << c.substr(comma + 1, c.size() - comma - 2);
            // floodFill ends with two colours, the fill and then the border.
            // "floodFill(0.0,0.0,9,15)" becomes "floodFill:15/9", border first.
            if (op == "floodFill") {
                const std::size_t before = c.rfind(',', comma - 1);
                out << "/" << c.substr(before + 1, comma - before - 1);
            }
        }
    }
    return out.str();
}

// One closed square in the top colour of a 16-colour mode: drawLine gives the first edge and three
// drawLineTo calls go round to the starting corner.
const std::string outline15 = "drawLine:15 drawLineTo:15 drawLineTo:15 drawLineTo:15";

struct FaceCase {
    std::int16_t colorCount, fillMode;
    int face;
    std::int16_t level;
    std::string calls;
};

// The rows sit on both sides of the limits. Level 3 is outlined but not filled, while level 4 is
// filled. In the dithered style, 2, the second outline is colour 0 up to level 23 and takes the
// face's own dark colour from 24. Style 0 draws a single outline in the face colour, the same at
// level 63 as at level 0.
TEST(DrawFace, Styles) {
    const FaceCase cases[] = {
        {16, 0, 0, 63, "drawLine:9 drawLineTo:9 drawLineTo:9 drawLineTo:9"},
        {16, 0, 0, 0, "drawLine:9 drawLineTo:9 drawLineTo:9 drawLineTo:9"},
        {16, 1, 0, 63, outline15 + " floodFill:15/9 readPixel"},
        {16, 1, 0, 4, outline15 + " floodFill:15/9 readPixel"},
        {16, 1, 0, 3, outline15},
        {16, 2, 0, 3, outline15 + " drawLine:0 drawLineTo:0 drawLineTo:0 drawLineTo:0"},
        {16, 2, 0, 4, outline15 + " tileFill:15 readPixel drawLine:0 drawLineTo:0 drawLineTo:0 drawLineTo:0"},
        {16, 2, 0, 23, outline15 + " tileFill:15 readPixel drawLine:0 drawLineTo:0 drawLineTo:0 drawLineTo:0"},
        {16, 2, 0, 24, outline15 + " tileFill:15 readPixel drawLine:1 drawLineTo:1 drawLineTo:1 drawLineTo:1"},
        {16, 2, 5, 63, outline15 + " tileFill:15 readPixel drawLine:6 drawLineTo:6 drawLineTo:6 drawLineTo:6"},
        {4, 0, 3, 40, "drawLine:2 drawLineTo:2 drawLineTo:2 drawLineTo:2"},
        {4, 1, 4, 40, "drawLine:3 drawLineTo:3 drawLineTo:3 drawLineTo:3 floodFill:3/3 readPixel"},
        {4, 2, 5, 40, "drawLine:3 drawLineTo:3 drawLineTo:3 drawLineTo:3 tileFill:3 readPixel "
                      "drawLine:3 drawLineTo:3 drawLineTo:3 drawLineTo:3"},
        {2, 1, 1, 40, "drawLine:1 drawLineTo:1 drawLineTo:1 drawLineTo:1 floodFill:1/10 readPixel"},
        {2, 2, 3, 40, "drawLine:1 drawLineTo:1 drawLineTo:1 drawLineTo:1 tileFill:1 readPixel "
                      "drawLine:4 drawLineTo:4 drawLineTo:4 drawLineTo:4"},
    };
    // Each row gets a fresh fixture, because the recorder keeps adding calls and a shared one
    // would carry the earlier rows along. The unscripted readPixel answers 0, so the leak guard
    // lets these faces through.
    for (const FaceCase& c : cases) {
        DrawingFixture f(c.colorCount, c.fillMode);
        drawFace(f.platform, f.state, c.face, c.level);
        EXPECT_EQ(outline(f.pc.calls()), c.calls)
            << c.colorCount << " colours, style " << c.fillMode << ", face " << c.face << ", level " << c.level;
    }
}

// Pins the arguments that the short form in Styles drops. Level 31 is above the limit of 24, so
// the second outline has colour 1, which is 9 & 7.
TEST(DrawFace, DitheredCalls) {
    DrawingFixture f(16, 2);
    drawFace(f.platform, f.state, 0, 31);
    const std::string a = "-1.0322580337524414", b = "1.0322580337524414";
    // The tile table is indexed by level first and by face second.
    const std::string tile = hex(f.state.tileTable[31][0]);
    // The order matters: the outline must be closed before the fill starts inside it, the pixel at
    // (-2,-2) can show a leak only after the fill, and the second outline goes over the finished
    // fill.
    EXPECT_EQ(f.pc.calls(), (std::vector<std::string>{
                              "drawLine(" + a + "," + a + "," + b + "," + a + ",15)",
                              "drawLineTo(" + b + "," + b + ",15)",
                              "drawLineTo(" + a + "," + b + ",15)",
                              "drawLineTo(" + a + "," + a + ",15)",
                              "tileFill(0.0,0.0," + tile + ",15)",
                              "readPixel(-2,-2)",
                              "drawLine(" + a + "," + a + "," + b + "," + a + ",1)",
                              "drawLineTo(" + b + "," + b + ",1)",
                              "drawLineTo(" + a + "," + b + ",1)",
                              "drawLineTo(" + a + "," + a + ",1)",
                          }));
}

// The fill seed is the mean of the four corners, summed in extended precision and rounded to float
// once at the end. The corners are overwritten after the fixture has projected them, so these
// values go straight into the sum.
TEST(DrawFace, Seed) {
    DrawingFixture f(16, 1);
    VertexFrame& v = f.state.animation.vertexFrame;
    v[0].sx = 0.1f, v[1].sx = 0.2f, v[2].sx = 0.3f, v[3].sx = 0.7f;
    // In float, 1 + 1e-8 is 1 again and the sum would come out as 0. With more precision about
    // 1e-8 is left, and the mean is about 2.5e-9.
    v[0].sy = 1.0f, v[1].sy = 1e-8f, v[2].sy = -1.0f, v[3].sy = 0.0f;
    drawFace(f.platform, f.state, 0, 50);
    // Casting the first operand is enough: the brackets run from the left, so each later addition
    // is done in long double as well.
    const long double sum = ((static_cast<long double>(0.1f) + 0.2f) + 0.3f) + 0.7f;
    const long double sumY = ((static_cast<long double>(1.0f) + 1e-8f) + -1.0f) + 0.0f;
    EXPECT_EQ(f.pc.named("floodFill").at(0), "floodFill(" + show(static_cast<float>(sum / 4.0L)) + "," +
                                                 show(static_cast<float>(sumY / 4.0L)) + ",9,15)");
    // Checks the test data itself. If the expected seed were 0, a sum kept in float would pass the
    // comparison above too.
    EXPECT_NE(static_cast<float>(sumY / 4.0L), 0.0f) << "the sum keeps extended precision";
}

TEST(DrawFace, LeakGuard) {
    DrawingFixture f(16, 2);
    // Set after the corners were projected, so the face stays unturned and the angle serves just
    // as a number to find in the printed message.
    f.state.animation.pitchAngle = 1.5f;
    // The guard reads (-2,-2) and not the probe pixel (0,0), so it gets this answer. Any colour
    // but 0 there means that the fill has run out of its face.
    f.pc.pixelReads = {7};
    EXPECT_EQ(runScripted([&] { drawFace(f.platform, f.state, 0, 40); }), 1);
    // The last four calls show that the program stops right after the message: no second outline
    // follows the bad read. Status 1 comes from an outcome other than normal.
    const std::vector<std::string> tail = f.pc.slice(f.pc.calls().size() - 4, f.pc.calls().size());
    EXPECT_EQ(tail, (std::vector<std::string>{"readPixel(-2,-2)", "printNumber(1.5)", "printNumberLine(40)",
                                              "endProgram()"}));
}

// On a single page the box grows to cover the face, so that the next erase can be limited to it.
// With two pages it stays empty, since there the whole page is cleared.
TEST(DrawFace, DirtyBox) {
    for (const bool paged : {false, true}) {
        DrawingFixture f(16, 1, paged);
        drawFace(f.platform, f.state, 0, 63);
        const DirtyBox& box = f.state.animation.dirtyBox;
        // The comparisons are exact, so the projection has to round to the same float as 32/31.
        // For the paged case -edge is -0.0, which compares equal to 0.0.
        const float edge = paged ? 0.0f : 32.0f / 31.0f;
        EXPECT_EQ(box.minX, -edge);
        EXPECT_EQ(box.maxX, edge);
        EXPECT_EQ(box.minY, -edge);
        EXPECT_EQ(box.maxY, edge);
    }
}

struct EraseCase {
    bool paged;
    DirtyBox box;
    std::vector<std::string> calls;
};

// The box is erased alone when there is one page and the box is not empty. The second row shows
// that a minX of 0 is enough to count as empty. DirtyBox lists minX, maxX, minY, maxY, whereas
// fillBox takes the two corners, so the middle values change places.
TEST(ErasePicture, BoxOrPage) {
    const EraseCase cases[] = {
        {false, {}, {"clearScreen()"}},
        {false, {0.0f, 1.5f, -1.0f, 1.0f}, {"clearScreen()"}},
        {false, {-1.25f, 1.5f, -0.5f, 0.75f}, {"fillBox(-1.25,-0.5,1.5,0.75,0)"}},
        {true, {-1.25f, 1.5f, -0.5f, 0.75f}, {"clearScreen()"}},
    };
    for (const EraseCase& c : cases) {
        FakePc pc;
        AnimationState a;
        a.dirtyBox = c.box;
        erasePicture(pc, c.paged, a);
        EXPECT_EQ(pc.calls(), c.calls);
        // The box must be back at zero whichever way the picture was erased, or the next frame
        // would add its faces to the old extent.
        EXPECT_EQ(a.dirtyBox.minX, 0.0f);
        EXPECT_EQ(a.dirtyBox.maxX, 0.0f);
        EXPECT_EQ(a.dirtyBox.minY, 0.0f);
        EXPECT_EQ(a.dirtyBox.maxY, 0.0f);
    }
}

// The two page numbers change places at each call, so the third call repeats the first. The last
// call, with paging off, must add nothing to the list.
TEST(PresentFrame, Paged) {
    FakePc pc;
    AnimationState a;
    for (int i = 0; i < 3; ++i) presentFrame(pc, true, a);
    presentFrame(pc, false, a);
    EXPECT_EQ(pc.calls(), (std::vector<std::string>{"setPages(1,0)", "setPages(0,1)", "setPages(1,0)"}));
}

}  // namespace
}  // namespace vantimor::testing
