// Test fixtures of the renderer: guarded target blocks, a pattern atlas, a
// seeded random source and the bookkeeping of which pixels a draw wrote.
#pragma once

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

/// Twice the signed screen area of the corners in the order given.
inline std::int32_t areaOf(const render3d::Corners& c) {
    return render3d::planeNumerator(c[0].x, c[1].x, c[2].x, c[0].y, c[1].y, c[2].y);
}

}  // namespace render3d_test
