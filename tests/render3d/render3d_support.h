// Test fixtures of the renderer: guarded target blocks, a pattern atlas, a
// seeded random source and the bookkeeping of which pixels a draw wrote.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>

#include "render3d/scanline.h"
#include "support/work_blocks.h"
#include "video/screen.h"

namespace render3d_test {

using video::Block;

/// A target block with a whole guard block on either side, so that a write
/// before or past the target shows up as a changed guard byte.
struct Canvas {
    Block before, block, after;

    void fill(std::uint8_t v) {
        before.fill(v);
        block.fill(v);
        after.fill(v);
    }
    std::uint8_t at(int column, int row) const {
        return block[static_cast<std::size_t>(row) * video::screenWidth + column];
    }
    /// True if nothing outside rows 0..199, columns 0..318 of the block differs from guard.
    bool untouchedOffScreen(std::uint8_t guard) const {
        const auto isGuard = [guard](std::uint8_t b) { return b == guard; };
        if (!std::all_of(before.begin(), before.end(), isGuard)) return false;
        if (!std::all_of(after.begin(), after.end(), isGuard)) return false;
        if (!std::all_of(block.begin() + video::screenBytes, block.end(), isGuard)) return false;
        for (int row = 0; row < video::screenHeight; ++row) {
            if (at(video::screenWidth - 1, row) != guard) return false;
        }
        return true;
    }
};

/// Work blocks of its own for the life of a test (support/work_blocks.h), with a
/// guarded canvas as workBufferA and renderTarget and a patterned atlas.
class ScreenBlocks {
  public:
    ScreenBlocks() : canvas_(std::make_unique<Canvas>()) {
        canvas_->fill(0);
        blocks_.patternAtlas();
        video::workBufferA = &canvas_->block;
        video::renderTarget = &canvas_->block;
    }

    Canvas& canvas() { return *canvas_; }
    Block& atlas() { return blocks_.atlas(); }

  private:
    std::unique_ptr<Canvas> canvas_;
    testing_blocks::ScopedWorkBlocks blocks_;  // after canvas_: puts the pointers back first
};

/// A small seeded generator (splitmix64), the same numbers on every run.
class Random {
  public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    /// A number in lo..hi, both included.
    std::int32_t between(std::int64_t lo, std::int64_t hi) {
        const auto span = static_cast<std::uint64_t>(hi - lo) + 1;
        return static_cast<std::int32_t>(lo + static_cast<std::int64_t>(next() % span));
    }
    /// Any 32-bit value.
    std::int32_t any() { return static_cast<std::int32_t>(static_cast<std::uint32_t>(next())); }

  private:
    std::uint64_t state_;
};

/// A corner coordinate from small to the whole 32-bit range, as projection
/// with divisor 1 produces for vertices behind the viewer.
inline std::int32_t wildCoordinate(Random& random) {
    switch (random.between(0, 3)) {
        case 0:
            return random.between(-400, 700);
        case 1:
            return random.between(-100000, 100000);
        case 2:
            return random.between(-(1 << 24), 1 << 24);
        default:
            return random.any();
    }
}

/// A triangle anywhere in the 32-bit plane, with any u, v and shade at its corners.
inline render3d::Corners wildTriangle(Random& random) {
    render3d::Corners c;
    for (render3d::FillVertex& v : c) {
        // One draw after another, in this order: a call's arguments may be
        // evaluated in any order, and the triangles would differ with the compiler.
        const std::int32_t x = wildCoordinate(random);
        const std::int32_t y = wildCoordinate(random);
        const std::int32_t u = random.any();
        const std::int32_t w = random.any();
        const std::int32_t shade = random.any();
        v = {x, y, u, w, shade};
    }
    return c;
}

/// Compares a filler with its row-by-row reference on random triangles: 3000
/// large ones, mostly clipped, then 3000 the size of an object's faces, whose
/// spans of a few pixels end anywhere within a run of pixels. cornerAt(x, y)
/// makes a corner at (x, y) with values of its own drawn from random; each
/// triangle that meets the fillers' precondition (top row at most 199, bottom
/// row at least 0) goes to fillBoth(corners, trial, expected), which fills it
/// into the canvas with the filler and into expected with the reference, both
/// over the same patterned picture (so that a pixel put back wrong shows).
/// Returns the triangles compared, stopping at the first that differs.
template <typename CornerAt, typename FillBoth>
int compareOnRandomTriangles(ScreenBlocks& blocks, Random& random, CornerAt cornerAt,
                             FillBoth fillBoth) {
    auto expected = std::make_unique<Block>();
    int compared = 0;
    for (const std::int32_t size : {1320, 24}) {
        for (int trial = 0; trial < 3000; ++trial) {
            // The corners lie in a square of `size` pixels from (x, y), placed
            // so that it reaches the screen in most trials.
            const std::int32_t x = random.between(-500, 820 - size);
            const std::int32_t y = random.between(-400 - size / 2, 600 - size / 2);
            render3d::Corners c;
            for (render3d::FillVertex& v : c) {
                const std::int32_t cx = x + random.between(0, size);
                const std::int32_t cy = y + random.between(0, size);
                v = cornerAt(cx, cy);
            }
            const auto [minY, maxY] = std::minmax({c[0].y, c[1].y, c[2].y});
            if (minY > 199 || maxY < 0) continue;  // the fillers' precondition
            Block& canvas = blocks.canvas().block;
            for (std::size_t i = 0; i < canvas.size(); ++i) {
                canvas[i] = static_cast<std::uint8_t>(i * 37 + static_cast<std::size_t>(trial));
            }
            *expected = canvas;
            fillBoth(c, trial, *expected);
            if (canvas != *expected) {
                ADD_FAILURE() << "size " << size << ", trial " << trial
                              << ": the filler and the reference differ";
                return compared;
            }
            ++compared;
        }
    }
    return compared;
}

/// Twice the signed screen area of the corners in the order given.
inline std::int32_t areaOf(const render3d::Corners& c) {
    return render3d::planeNumerator(c[0].x, c[1].x, c[2].x, c[0].y, c[1].y, c[2].y);
}

}  // namespace render3d_test
