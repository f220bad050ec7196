// The textured filler: which pixels each span covers, which texel each pixel
// takes, and that no triangle, however far off screen, writes outside rows
// 0..199 and columns 0..318 of workBufferA.
#include "render3d/fill_textured.h"

#include <gtest/gtest.h>

#include <vector>

#include "common/int_rules.h"
#include "render3d_support.h"

namespace {

using namespace render3d;
using namespace render3d_test;
using common::add32;
using common::div32;
using common::mul32;
using common::sar32;
using common::sub32;

// The filler as a plain row-by-row loop, every hidden row stepped one at a
// time. Needs the top row at most 199 and the bottom row at least 0, and is
// slow for triangles that start far above the screen.
void referenceTexturedFill(Block& target, const Block& atlas, Corners c, std::int32_t area,
                           std::uint16_t origin) {
    // The area is the divisor in plane, so this return has to come first.
    if (area == 0) return;
    const auto plane = [&](std::int32_t FillVertex::*value) {
        // The change of u or v per column is the same all over the triangle, so it is worked out
        // once from the three corners. For corners (10,10), (20,10), (10,20) with u 0, 10, 0 and
        // area 100, n is 0 * -10 - 10 * -10 = 100, and 256 * 100 / 100 gives 256, one texel per
        // pixel.
        const std::int32_t n = sub32(mul32(sub32(c[0].*value, c[2].*value), sub32(c[1].y, c[2].y)),
                                     mul32(sub32(c[1].*value, c[2].*value), sub32(c[0].y, c[2].y)));
        return div32(mul32(256, n), area);
    };
    // Both steps are taken before the corners are sorted. Swapping two corners flips the sign of n
    // while area stays as passed in, so sorting first could turn the texture round.
    const std::int32_t stepU = plane(&FillVertex::u);
    const std::int32_t stepV = plane(&FillVertex::v);
    if (c[0].y > c[1].y) std::swap(c[0], c[1]);
    if (c[0].y > c[2].y) std::swap(c[0], c[2]);
    if (c[1].y > c[2].y) std::swap(c[1], c[2]);
    struct E {
        std::int32_t x, u, v;
    };
    E p[3];
    for (int k = 0; k < 3; ++k) p[k] = {mul32(c[k].x, 256), mul32(c[k].u, 256), mul32(c[k].v, 256)};
    // Change per row of the column and of both texture coordinates along one edge, with zero for a
    // level edge to avoid dividing by zero.
    const auto slope = [&](int a, int b) {
        if (c[a].y == c[b].y) return E{0, 0, 0};
        const std::int32_t rows = sub32(c[b].y, c[a].y);
        return E{div32(sub32(p[b].x, p[a].x), rows), div32(sub32(p[b].u, p[a].u), rows),
                 div32(sub32(p[b].v, p[a].v), rows)};
    };
    const E d12 = slope(0, 1), d23 = slope(1, 2), d13 = slope(0, 2);
    E a = p[0];
    E b = c[0].y != c[1].y ? p[0] : p[1];
    // Because the loop stops before bottom, 200 lets row 199 be drawn. A bottom corner inside the
    // screen does not get its own row: corners on rows 10 and 20 give rows 10 to 19.
    const std::int32_t bottom = c[2].y >= 200 ? 200 : c[2].y;
    std::int32_t row = c[0].y;
    do {
        if (row >= 0) {
            const E& l = a.x < b.x ? a : b;
            const E& r = a.x < b.x ? b : a;
            std::int32_t left = sar32(l.x, 8);
            std::int32_t n = sar32(r.x, 8) - left + 1;
            std::int32_t u = l.u, v = l.v;
            bool draw = true;
            if (left < 0) {
                n += left;
                if (n < 1) draw = false;
                // The hidden columns are skipped in one multiplication. A span starting at column
                // -5 with u 0 and a step of 256 shows texel 5 at column 0.
                u = add32(u, mul32(stepU, -left));
                v = add32(v, mul32(stepV, -left));
                left = 0;
            }
            if (left > 319) draw = false;
            if (left + n >= 319) n = 319 - left;
            for (std::int32_t k = 0; draw && k < n; ++k) {
                // Masking with 127 keeps u and v inside a 128 by 128 window, and the shift by 8
                // makes each v step 256 bytes of the atlas. A v of -1 becomes 127. The origin is
                // added after the masks and the sum is cut to 16 bits, so origin 0xFFFF with u 1
                // reads index 0.
                const auto index = static_cast<std::uint16_t>(origin + ((sar32(v, 8) & 127) << 8) +
                                                              (sar32(u, 8) & 127));
                target[row * 320 + left + k] = atlas[index];
                // The texel is stored before stepping, so the first pixel shows the left edge's
                // own coordinates.
                u = add32(u, stepU);
                v = add32(v, stepV);
            }
        }
        a = {add32(a.x, d13.x), add32(a.u, d13.u), add32(a.v, d13.v)};
        // From the middle corner's row onwards the short side follows the lower edge; with a flat
        // top that is so from the first row.
        const E& db = row < c[1].y ? d12 : d23;
        b = {add32(b.x, db.x), add32(b.u, db.u), add32(b.v, db.v)};
        ++row;
    } while (row < bottom);
}

FillVertex corner(std::int32_t x, std::int32_t y, std::int32_t u = 0, std::int32_t v = 0) {
    return {x, y, u, v, 0};
}

// One row's expected pixels, with both first and last included.
struct SpanRun {
    int row, first, last;
};
struct Probe {
    int column, row;
    std::uint16_t texel;  // atlas index the pixel must show
};

// Spans first..last on rows from..to, first and last given per row.
template <typename First, typename Last>
std::vector<SpanRun> spansOver(int from, int to, First first, Last last) {
    std::vector<SpanRun> spans;
    for (int r = from; r <= to; ++r) spans.push_back({r, first(r), last(r)});
    return spans;
}

TEST(FillTexturedTriangle, SpanAndTexelCases) {
    struct Case {
        const char* what;
        Corners corners;
        // Given by hand as the filler's divisor: twice the triangle's area, such as 10 * 10 = 100
        // for the first case.
        std::int32_t area;
        std::uint16_t origin;
        std::vector<SpanRun> spans;
        std::vector<Probe> probes;
    };
    // In the left-clipped case the right edge moves in 2.5 columns a row from 5, so rows 0 to 2
    // end at columns 5, 2 and 0 and row 3 is wholly hidden. In the case starting at row -20 the
    // right edge gains one column a row, so it has reached column 70 at row 0.
    const Case cases[] = {
        {"flat top: bottom corner's row is not drawn",
         {corner(10, 10, 0, 0), corner(20, 10, 10, 0), corner(10, 20, 0, 10)},
         100,
         0,
         spansOver(
             10, 19, [](int) { return 10; }, [](int r) { return 30 - r; }),
         {{10, 10, 0},
          {20, 10, 10},
          {10, 19, 9 * 256},
          {11, 19, 9 * 256 + 1},
          {15, 12, 2 * 256 + 5}}},
        {"window origin offsets every texel",
         {corner(10, 10, 0, 0), corner(20, 10, 10, 0), corner(10, 20, 0, 10)},
         100,
         128,
         spansOver(
             10, 19, [](int) { return 10; }, [](int r) { return 30 - r; }),
         {{10, 10, 128}, {13, 15, 128 + 5 * 256 + 3}}},
        {"texel index wraps around the atlas",
         {corner(10, 10, 0, 0), corner(20, 10, 10, 0), corner(10, 20, 0, 10)},
         100,
         0xFFFF,
         spansOver(
             10, 19, [](int) { return 10; }, [](int r) { return 30 - r; }),
         {{10, 10, 0xFFFF}, {11, 10, 0}, {10, 11, 255}}},
        {"span clipped at the left starts with u advanced",
         {corner(-5, 0, 0, 0), corner(5, 0, 10, 0), corner(-5, 4, 0, 4)},
         40,
         0,
         {{0, 0, 5}, {1, 0, 2}, {2, 0, 0}},
         {{0, 0, 5}, {5, 0, 10}, {0, 1, 256 + 5}, {0, 2, 512 + 5}}},
        {"column 319 is never written",
         {corner(310, 0), corner(330, 0), corner(310, 2)},
         40,
         0,
         {{0, 310, 318}, {1, 310, 318}},
         {}},
        {"drawn down to row 199",
         {corner(100, 150), corner(100, 260), corner(210, 260)},
         110 * 110,
         0,
         spansOver(
             150, 199, [](int) { return 100; }, [](int r) { return r - 50; }),
         {}},
        {"starts at row 0 with edges stepped over the hidden rows",
         {corner(50, -20), corner(50, 30), corner(100, 30)},
         50 * 50,
         0,
         spansOver(
             0, 29, [](int) { return 50; }, [](int r) { return 70 + r; }),
         {}},
        {"u wraps from window column 127 to 0",
         {corner(0, 0, 120, 0), corner(16, 0, 136, 0), corner(0, 4, 120, 0)},
         64,
         0,
         spansOver(
             0, 3, [](int) { return 0; }, [](int r) { return 16 - 4 * r; }),
         {{0, 0, 120}, {7, 0, 127}, {8, 0, 0}, {16, 0, 8}}},
        {"v wraps inside the window, not into the next one",
         {corner(0, 0, 0, -1), corner(16, 0, 16, -1), corner(0, 4, 0, 3)},
         64,
         128,
         spansOver(
             0, 3, [](int) { return 0; }, [](int r) { return 16 - 4 * r; }),
         {{0, 0, 128 + 127 * 256}, {0, 1, 128}, {3, 2, 128 + 256 + 3}}},
        {"zero area draws nothing", {corner(10, 10), corner(20, 30), corner(10, 20)}, 0, 0, {}, {}},
    };
    for (const Case& c : cases) {
        ScreenBlocks blocks;
        Canvas& canvas = blocks.canvas();
        fillTexturedTriangle(c.corners, c.area, c.origin);
        std::vector<bool> expected(video::screenBytes, false);
        for (const SpanRun& s : c.spans) {
            for (int x = s.first; x <= s.last; ++x) expected[s.row * video::screenWidth + x] = true;
        }
        int wrong = 0;
        for (std::size_t i = 0; i < video::screenBytes; ++i) {
            // A nonzero byte counts as written, so the canvas must start at 0 and the texels a
            // case samples must not be 0. Only the first five wrong pixels are reported, which
            // keeps a badly broken case readable.
            if ((canvas.block[i] != 0) != expected[i] && wrong++ < 5) {
                ADD_FAILURE() << c.what << ": pixel (" << i % 320 << ", " << i / 320 << ") "
                              << (expected[i] ? "not written" : "written");
            }
        }
        EXPECT_TRUE(canvas.untouchedOffScreen(0)) << c.what;
        for (const Probe& p : c.probes) {
            EXPECT_EQ(canvas.at(p.column, p.row), blocks.atlas()[p.texel])
                << c.what << ": pixel (" << p.column << ", " << p.row << ")";
        }
    }
}

TEST(FillTexturedTriangle, MatchesTheRowByRowLoopOnRandomTriangles) {
    ScreenBlocks blocks;
    Random random(5);
    const int compared = compareOnRandomTriangles(
        blocks, random,
        [&random](std::int32_t x, std::int32_t y) {
            // Coordinates well outside 0 to 127, negative ones included, make the window masks
            // matter.
            const std::int32_t u = random.between(-400, 400);
            const std::int32_t v = random.between(-400, 400);
            return corner(x, y, u, v);
        },
        [&](const Corners& c, int trial, Block& expected) {
            // Every tenth trial passes an area that does not belong to the triangle. The filler
            // has to use the value it is given, so both versions must still agree.
            const std::int32_t area = trial % 10 == 0 ? random.between(-5000, 5000) : areaOf(c);
            const auto origin = static_cast<std::uint16_t>(random.between(0, 65535));
            fillTexturedTriangle(c, area, origin);
            referenceTexturedFill(expected, blocks.atlas(), c, area, origin);
        });
    // About 2,800 reach the screen: nearly all the large ones, a quarter of the small.
    EXPECT_GT(compared, 2500);
}

TEST(FillTexturedTriangle, NeverWritesOutsideTheVisibleColumnsAndRows) {
    ScreenBlocks blocks;
    Random random(6);
    for (int trial = 0; trial < 20000; ++trial) {
        const Corners c = wildTriangle(random);
        // Odd trials use the true area and even ones any value at all, so the texture steps can be
        // extreme too.
        fillTexturedTriangle(c, trial % 2 ? areaOf(c) : random.any(), 0);
        if (trial % 500 == 0) {
            ASSERT_TRUE(blocks.canvas().untouchedOffScreen(0)) << "trial " << trial;
        }
    }
    // Catches stray writes from the trials after the last check inside the loop, at 19500.
    EXPECT_TRUE(blocks.canvas().untouchedOffScreen(0));
}

TEST(FillTexturedTriangle, WritesIntoWorkBufferAWhateverTheRenderTarget) {
    ScreenBlocks blocks;
    Block other{};
    // Points the render target at a zeroed block, where any byte the filler put there would show.
    video::renderTarget = &other;
    fillTexturedTriangle({corner(10, 10), corner(20, 10), corner(10, 20)}, 100, 0);
    // Shows that the fill really drew; without it the check on the other block would also pass for
    // a filler that did nothing.
    EXPECT_NE(blocks.canvas().at(10, 10), 0);
    EXPECT_TRUE(std::all_of(other.begin(), other.end(), [](auto b) { return b == 0; }));
}

}  // namespace
