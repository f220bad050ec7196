// The Gouraud filler: the shade each pixel takes (one step ahead of the left
// edge), the rows it covers with its bottom clamp at 199, and that no triangle
// writes outside rows 0..199 and columns 0..318 of renderTarget.
#include "render3d/fill_gouraud.h"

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

// The filler as a plain row-by-row loop; needs the top row at most 199 and the
// bottom row at least 0, and is slow for triangles far above the screen.
void referenceGouraudFill(Block& target, Corners c, std::int32_t shadeStep) {
    // The three swaps sort the corners by row, top to bottom. Everything below relies on c[0]
    // being the top corner and c[2] the bottom one, and sorting the whole vertex keeps each shade
    // with its position.
    if (c[0].y > c[1].y) std::swap(c[0], c[1]);
    if (c[0].y > c[2].y) std::swap(c[0], c[2]);
    if (c[1].y > c[2].y) std::swap(c[1], c[2]);
    struct E {
        std::int32_t x, s;
    };
    E p[3];
    // Positions and shades carry 8 fraction bits from here on: column 10 is held as 2560, and
    // sar32 by 8 brings it back.
    for (int k = 0; k < 3; ++k) p[k] = {mul32(c[k].x, 256), mul32(c[k].shade, 256)};
    const auto slope = [&](int a, int b) {
        // Two corners on the same row would make the divisor zero. Such an edge has no rows to
        // step over, so a zero slope serves.
        if (c[a].y == c[b].y) return E{0, 0};
        const std::int32_t rows = sub32(c[b].y, c[a].y);
        return E{div32(sub32(p[b].x, p[a].x), rows), div32(sub32(p[b].s, p[a].s), rows)};
    };
    const E d12 = slope(0, 1), d23 = slope(1, 2), d13 = slope(0, 2);
    E a = p[0];
    // With a flat top the edge from c[0] to c[1] has no height, so the second edge starts at c[1]
    // itself. Otherwise both edges leave the top corner.
    E b = c[0].y != c[1].y ? p[0] : p[1];
    // The loop stops before bottom, so a triangle from row 150 to 230 ends on row 198. The body
    // runs once before the test, however, so a top corner on row 199 still draws row 199.
    const std::int32_t bottom = c[2].y >= 199 ? 199 : c[2].y;
    std::int32_t row = c[0].y;
    do {
        // Rows above the screen draw nothing, but the edges are still stepped below, so that they
        // arrive at row 0 with the right column and shade.
        if (row >= 0) {
            // Left and right are chosen afresh on each row, because the long edge a can lie on
            // either side. The span's shade comes from whichever edge is on the left.
            const E& l = a.x < b.x ? a : b;
            const E& r = a.x < b.x ? b : a;
            std::int32_t left = sar32(l.x, 8);
            std::int32_t n = sar32(r.x, 8) - left + 1;
            std::int32_t s = l.s;
            bool draw = true;
            if (left < 0) {
                // A span from column -20 to 30 has n = 51; adding left leaves 31 pixels, columns 0
                // to 30. The shade moves on by the 20 hidden steps, so it matches what an
                // unclipped span would have at column 0.
                n += left;
                if (n < 1) draw = false;
                s = add32(s, mul32(shadeStep, -left));
                left = 0;
            }
            if (left > 319) draw = false;
            // Column 318 is the last one written. A span starting at 300 with n = 101 is cut to 19
            // pixels, 300 to 318, and one starting at 319 is cut to none.
            if (left + n >= 319) n = 319 - left;
            for (std::int32_t k = 0; draw && k < n; ++k) {
                // The step comes before the store, so the first pixel already holds the edge shade
                // plus one step. Storing first would shift every span by one shade.
                s = add32(s, shadeStep);
                target[row * 320 + left + k] = static_cast<std::uint8_t>(sar32(s, 8));
            }
        }
        a = {add32(a.x, d13.x), add32(a.s, d13.s)};
        // The short side changes slope once the middle corner's row is reached. It is not reset to
        // that corner, so any rounding in d12 carries on into the lower edge.
        const E& db = row < c[1].y ? d12 : d23;
        b = {add32(b.x, db.x), add32(b.s, db.s)};
        ++row;
    } while (row < bottom);
}

FillVertex corner(std::int32_t x, std::int32_t y, std::int32_t shade = 100) {
    return {x, y, 0, 0, shade};
}

// Which pixels a fill writes, whatever values it writes: the fill runs on two
// canvases of different guard values, and a pixel is written where both agree.
std::vector<bool> writtenBy(ScreenBlocks& blocks, const Corners& c, std::int32_t step,
                            bool& offScreenClean) {
    Canvas& canvas = blocks.canvas();
    canvas.fill(0x00);
    fillGouraudTriangle(c, step);
    offScreenClean = canvas.untouchedOffScreen(0x00);
    // This must be a copy taken before the refill, since the second run reuses the same canvas.
    const Block low = canvas.block;
    canvas.fill(0xFF);
    fillGouraudTriangle(c, step);
    offScreenClean = offScreenClean && canvas.untouchedOffScreen(0xFF);
    std::vector<bool> written(video::screenBytes);
    for (std::size_t i = 0; i < written.size(); ++i) {
        // An untouched pixel keeps 0x00 in the first run and 0xFF in the second. A written one
        // gets the same shade both times, so it cannot show that pair, even when the shade itself
        // is 0 or 255.
        written[i] = !(low[i] == 0x00 && canvas.block[i] == 0xFF);
    }
    return written;
}

TEST(FillGouraudTriangle, RowAndShadeCases) {
    struct Pixel {
        int column, row, value;
    };
    struct Case {
        const char* what;
        Corners corners;
        std::int32_t step;
        int firstRow, lastRow;  // rows with pixels written (lastRow < firstRow: none)
        std::vector<Pixel> pixels;
    };
    // In the case left of column 0 the right edge moves in 5 columns a row from 30: it stands at
    // column 0 on row 6 and at -5 on row 7, which is why row 6 is the last with pixels. In the
    // wrapping case column 5 takes 250 + 6 = 256, stored as 0.
    const Case cases[] = {
        {"each pixel one step ahead of the left edge",
         {corner(10, 10, 100), corner(20, 10, 110), corner(10, 20, 100)},
         256,
         10,
         19,
         {{10, 10, 101}, {20, 10, 111}, {10, 11, 101}, {19, 11, 110}, {10, 19, 101}}},
        {"bottom clamped at 199: row 199 stays untouched",
         {corner(100, 150), corner(150, 230), corner(60, 230)},
         0,
         150,
         198,
         {{100, 150, 100}}},
        {"top corner on row 199 writes row 199 alone",
         {corner(100, 199, 40), corner(140, 260), corner(60, 260)},
         0,
         199,
         199,
         {{100, 199, 40}}},
        {"span left of column 0 starts with the hidden pixels' steps",
         {corner(-20, 0, 50), corner(30, 0, 100), corner(-20, 10, 50)},
         256,
         0,
         6,
         {{0, 0, 50 + 21}, {1, 0, 50 + 22}}},
        {"shade wraps modulo 256",
         {corner(0, 0, 250), corner(20, 0, 270), corner(0, 4, 250)},
         256,
         0,
         3,
         {{0, 0, 251}, {4, 0, 255}, {5, 0, 0}, {6, 0, 1}}},
        {"negative shades wrap too",
         {corner(0, 0, 3), corner(20, 0, -17), corner(0, 4, 3)},
         -256,
         0,
         3,
         {{0, 0, 2}, {2, 0, 0}, {3, 0, 255}}},
    };
    for (const Case& c : cases) {
        ScreenBlocks blocks;
        bool clean = false;
        const auto written = writtenBy(blocks, c.corners, c.step, clean);
        EXPECT_TRUE(clean) << c.what;
        for (int row = 0; row < video::screenHeight; ++row) {
            const bool any =
                std::any_of(written.begin() + row * 320, written.begin() + row * 320 + 320,
                            [](bool w) { return w; });
            // Checked for all 200 rows, so a stray row above or below the expected range fails as
            // well as a missing one.
            EXPECT_EQ(any, row >= c.firstRow && row <= c.lastRow) << c.what << ": row " << row;
        }
        for (const Pixel& p : c.pixels) {
            EXPECT_EQ(blocks.canvas().at(p.column, p.row), p.value)
                << c.what << ": pixel (" << p.column << ", " << p.row << ")";
        }
    }
}

TEST(FillGouraudTriangle, FirstCaseCoversExactlyItsSpans) {
    // Row r covers columns 10 .. 30 - r, row 10 up to column 20; the left edge
    // value 100 itself appears nowhere.
    ScreenBlocks blocks;
    bool clean = false;
    const auto written = writtenBy(
        blocks, {corner(10, 10, 100), corner(20, 10, 110), corner(10, 20, 100)}, 256, clean);
    for (int row = 0; row < video::screenHeight; ++row) {
        for (int col = 0; col < video::screenWidth; ++col) {
            const bool inside = row >= 10 && row <= 19 && col >= 10 && col <= 30 - row;
            ASSERT_EQ(written[row * 320 + col], inside) << col << "," << row;
            if (inside) {
                ASSERT_EQ(blocks.canvas().at(col, row), 100 + (col - 10) + 1);
            }
        }
    }
}

TEST(FillGouraudTriangle, ColumnNeverWrittenOnASpanPastTheRightEdge) {
    ScreenBlocks blocks;
    bool clean = false;
    const auto written =
        writtenBy(blocks, {corner(300, 0), corner(400, 0), corner(300, 5)}, 256, clean);
    EXPECT_TRUE(clean);
    EXPECT_TRUE(written[318]);
    // Indexes below 320 are row 0, whose span runs from column 300 to 400 before clipping.
    EXPECT_FALSE(written[319]);
}

TEST(FillGouraudTriangle, MatchesTheRowByRowLoopOnRandomTriangles) {
    ScreenBlocks blocks;
    Random random(7);
    const int compared = compareOnRandomTriangles(
        blocks, random,
        [&random](std::int32_t x, std::int32_t y) {
            // The range goes below 0 and above 255 so that shades wrap in both directions.
            return corner(x, y, random.between(-300, 600));
        },
        [&random](const Corners& c, int, Block& expected) {
            // The step is drawn once and handed to both fillers; a separate draw for each would
            // compare different pictures.
            const std::int32_t step = random.between(-2000, 2000);
            fillGouraudTriangle(c, step);
            referenceGouraudFill(expected, c, step);
        });
    EXPECT_GT(compared, 2500);
}

TEST(FillGouraudTriangle, NeverWritesOutsideTheVisibleColumnsAndRows) {
    ScreenBlocks blocks;
    Random random(8);
    // The shades are random, so a stray write would almost surely leave a
    // value other than the guard; two guards make sure of it.
    for (const std::uint8_t guard : {std::uint8_t{0x00}, std::uint8_t{0x5A}}) {
        blocks.canvas().fill(guard);
        for (int trial = 0; trial < 10000; ++trial) {
            const Corners c = wildTriangle(random);
            fillGouraudTriangle(c, random.any());
            // The canvas is not refilled between trials, so a stray write normally stays until the
            // next check. The check after the loop covers the trials after 9500.
            if (trial % 500 == 0) {
                ASSERT_TRUE(blocks.canvas().untouchedOffScreen(guard)) << trial;
            }
        }
        EXPECT_TRUE(blocks.canvas().untouchedOffScreen(guard));
    }
}

}  // namespace
