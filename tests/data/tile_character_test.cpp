// What the scenes see of each texture tile: where its highlights are, which
// of its edges are dark, and how tile 0 meets tile 2 where the first tunnel
// stacks their mirrored quadrants into one strip.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>
#include <optional>
#include <vector>

#include "data/palette.h"
#include "data/textures.h"

namespace {

constexpr int side = static_cast<int>(data::tileSize);  // 64
constexpr int block = 8;                                // highlights are judged per 8x8 block
constexpr int blocks = side / block;

// Brightness 30R + 59G + 11B of a palette entry: 0 (black) to 6300 (white).
int brightness(std::uint8_t index) {
    const auto& p = data::basePalette;
    return 30 * p[3 * index] + 59 * p[3 * index + 1] + 11 * p[3 * index + 2];
}

int pixel(int tile, int x, int y) {
    return brightness(data::textureTiles[static_cast<std::size_t>(y) * data::tileStripWidth +
                                         static_cast<std::size_t>(tile) * data::tileSize +
                                         static_cast<std::size_t>(x)]);
}

struct Block {
    int x, y;  // block column and row, 0..7; (0, 0) is the tile's top-left corner
};

double blockMean(int tile, Block b) {
    double sum = 0;
    for (int y = b.y * block; y < (b.y + 1) * block; ++y) {
        for (int x = b.x * block; x < (b.x + 1) * block; ++x) sum += pixel(tile, x, y);
    }
    return sum / (block * block);
}

double tileMean(int tile) {
    double sum = 0;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) sum += pixel(tile, x, y);
    }
    return sum / (side * side);
}

// Mean of the two columns on the right edge and of the two rows on the bottom
// edge, where the atlas mirrors the tile about the quadrant's middle lines.
double innerEdgeMean(int tile) {
    double sum = 0;
    for (int k = 0; k < side; ++k) {
        for (int edge = side - 2; edge < side; ++edge)
            sum += pixel(tile, edge, k) + pixel(tile, k, edge);
    }
    return sum / (4 * side);
}

struct Character {
    int tile;
    const char* what;
    Block brightest;                  // the brightest of the 64 blocks
    std::optional<Block> secondLit;   // a second highlight: at least 1.25 x the tile's mean
    std::optional<double> edgeShare;  // right and bottom edges at most this share of the mean
};

TEST(TileCharacter, EachTileKeepsItsHighlightsAndItsDarkEdges) {
    const Character cases[] = {
        {0, "cloud: corner glow, dark frame on the inner edges", {0, 0}, std::nullopt, 0.5},
        {1,
         "metal: highlight right of centre and at the corner",
         {5, 3},
         Block{0, 0},
         std::nullopt},
        {2, "dusk: bright corner falling to black at right and bottom", {0, 0}, std::nullopt, 0.2},
    };
    for (const Character& c : cases) {
        SCOPED_TRACE(c.what);
        const double brightest = blockMean(c.tile, c.brightest);
        for (int by = 0; by < blocks; ++by) {
            for (int bx = 0; bx < blocks; ++bx) {
                if (bx == c.brightest.x && by == c.brightest.y) continue;
                EXPECT_LT(blockMean(c.tile, {bx, by}), brightest) << "block " << bx << ", " << by;
            }
        }
        const double mean = tileMean(c.tile);
        if (c.secondLit) {
            EXPECT_GE(blockMean(c.tile, *c.secondLit), 1.25 * mean);
        }
        if (c.edgeShare) {
            EXPECT_LE(innerEdgeMean(c.tile), *c.edgeShare * mean);
        }
    }
}

// The first tunnel's strip: columns 0..127 of all 256 atlas rows, tile 0's
// quadrant above tile 2's, each tile mirrored about both middle lines.
int stripCell(int row, int column) {
    const int tile = row < 2 * side ? 0 : 2;
    const int r = row % (2 * side);
    const int y = r < side ? r : 2 * side - 1 - r;
    const int x = column < side ? column : 2 * side - 1 - column;
    return pixel(tile, x, y);
}

// Mean brightness step between strip rows a and b over the 128 columns.
double rowStep(int a, int b) {
    double sum = 0;
    for (int c = 0; c < 2 * side; ++c) sum += std::abs(stripCell(a, c) - stripCell(b, c));
    return sum / (2 * side);
}

TEST(TileCharacter, TileZeroMeetsTileTwoAsSoftlyAsEitherTileChangesWithin) {
    constexpr int rows = 4 * side;                     // 256, wrapping from the last to the first
    constexpr int joins[] = {2 * side - 1, rows - 1};  // rows 127|128 and 255|0
    std::vector<double> inside;
    for (int r = 0; r < rows; ++r) {
        if (std::find(std::begin(joins), std::end(joins), r) == std::end(joins)) {
            inside.push_back(rowStep(r, (r + 1) % rows));
        }
    }
    std::nth_element(inside.begin(),
                     inside.begin() + static_cast<std::ptrdiff_t>(inside.size() / 2), inside.end());
    const double median = inside[inside.size() / 2];
    const double join = (rowStep(joins[0], joins[0] + 1) + rowStep(joins[1], 0)) / 2;
    EXPECT_GT(median, 0.0);  // the tiles are not flat, so the bound means something
    EXPECT_LE(join, 3 * median) << "join " << join << " against a median of " << median;
}

}  // namespace
