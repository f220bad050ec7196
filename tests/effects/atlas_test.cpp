// The texture atlas: four-way mirroring of the shipped tiles, the forced pixel,
// the untouched fourth quadrant, and where masked texture positions can land.
#include "effects/atlas.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>

#include "data/textures.h"
#include "support/work_blocks.h"

namespace {

// Fills the work blocks with a filler byte, builds the atlas over them and recomputes the expected
// cells from the source tiles, so a skipped write shows up as filler. A cell index splits into a
// row (index / 256) and a column (index % 256). The addressing test builds nothing: it sends the
// 16-bit positions through the mask and a quadrant's base and checks where they land.
constexpr std::size_t side = 256;      // atlas row length
constexpr std::size_t quadrant = 128;  // quadrant side
// 238, above the highest colour (232) the range test accepts, so a cell left unwritten cannot pass
// for a tile colour.
constexpr std::uint8_t unwritten = 0xEE;

struct Quadrant {
    int tile;
    std::size_t base;
};
constexpr Quadrant quadrants[] = {
    {0, effects::quadrantBase0}, {1, effects::quadrantBase1}, {2, effects::quadrantBase2}};

std::uint8_t cell(const video::Block& atlas, std::size_t base, std::size_t row, std::size_t col) {
    return atlas[base + row * side + col];
}

TEST(TextureAtlas, EachQuadrantIsItsTileMirroredAboutBothMiddleLines) {
    testing_blocks::ScopedWorkBlocks blocks(unwritten);
    effects::buildTextureAtlas();
    const video::Block& atlas = blocks.atlas();
    for (const Quadrant q : quadrants) {
        for (std::size_t row = 0; row < quadrant; ++row) {
            for (std::size_t col = 0; col < quadrant; ++col) {
                // Folds the lower half back onto the tile: row 64 reads tile row 63 again and row
                // 127 reads row 0.
                const std::size_t y = row < 64 ? row : 127 - row;
                const std::size_t x = col < 64 ? col : 127 - col;
                // The three 64-wide tiles lie side by side in rows of 192. For tile 1, row 100,
                // column 70, the fold gives y = 27 and x = 57, so the index is 27 * 192 + 64 + 57
                // = 5305.
                std::uint8_t expected = data::textureTiles[y * 192 + q.tile * 64 + x];
                if (q.tile == 2 && x == 63 && y == 63) expected = 1;
                ASSERT_EQ(cell(atlas, q.base, row, col), expected)
                    << "tile " << q.tile << " row " << row << " column " << col;
            }
        }
        // The seams that wrapping at 128 crosses repeat a line and continue smoothly.
        for (std::size_t i = 0; i < quadrant; ++i) {
            EXPECT_EQ(cell(atlas, q.base, 0, i), cell(atlas, q.base, 127, i));
            EXPECT_EQ(cell(atlas, q.base, i, 63), cell(atlas, q.base, i, 64));
        }
    }
}

TEST(TextureAtlas, ForcedPixelOfTileTwoFillsTheQuadrantCentre) {
    testing_blocks::ScopedWorkBlocks blocks(unwritten);
    effects::buildTextureAtlas();
    // Tile pixel (63, 63) is mirrored into four cells. Quadrant 2 starts at row 128, so they are
    // rows 128 + 63 and 128 + 64.
    for (const auto& [row, col] : {std::pair{191, 63}, {191, 64}, {192, 63}, {192, 64}}) {
        EXPECT_EQ(blocks.atlas()[row * side + col], 1) << row << ", " << col;
    }
}

TEST(TextureAtlas, WritesQuadrantsZeroToTwoOnlyAndOnlyTileColours) {
    testing_blocks::ScopedWorkBlocks blocks(unwritten);
    effects::buildTextureAtlas();
    for (std::size_t i = 0; i < video::blockBytes; ++i) {
        const bool inQuadrantThree = i / side >= quadrant && i % side >= quadrant;
        const std::uint8_t v = blocks.atlas()[i];
        if (inQuadrantThree) {
            ASSERT_EQ(v, unwritten) << "cell " << i;
        } else {
            ASSERT_GE(v, 1) << "cell " << i;
            ASSERT_LE(v, 232) << "cell " << i;
        }
    }
}

TEST(QuadrantAddressing, EveryMaskedPositionStaysInsideItsQuadrant) {
    struct Case {
        std::uint16_t base;
        std::size_t firstRow, firstCol;
        std::uint32_t lastCell;  // what position 0xFFFF reaches
    };
    for (const Case c : {Case{effects::quadrantBase0, 0, 0, 127 * 256 + 127},
                         Case{effects::quadrantBase1, 0, 128, 127 * 256 + 255},
                         Case{effects::quadrantBase2, 128, 0, 255 * 256 + 127}}) {
        EXPECT_EQ((0xFFFFu & effects::quadrantMask) + c.base, c.lastCell);
        // The counter is 32 bits wide because a 16-bit one would wrap from 0xFFFF to 0 and the
        // loop would not end.
        for (std::uint32_t position = 0; position <= 0xFFFF; ++position) {
            const std::uint32_t index = (position & effects::quadrantMask) + c.base;
            const std::size_t row = index / side, col = index % side;
            ASSERT_TRUE(row >= c.firstRow && row < c.firstRow + quadrant && col >= c.firstCol &&
                        col < c.firstCol + quadrant)
                << "base " << c.base << " position " << position;
        }
    }
}

}  // namespace
