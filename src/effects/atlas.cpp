// The atlas build: each 64x64 tile mirrored four ways into a 128x128 quadrant,
// so that texture positions wrapping at 128 never show a seam.
#include "effects/atlas.h"

#include <array>
#include <cstddef>

#include "data/textures.h"
#include "video/screen.h"

namespace effects {

namespace {

constexpr std::size_t atlasRowBytes = 256;  // atlas cell (row v, column u) is byte v*256 + u
constexpr std::size_t quadrantSide = 2 * data::tileSize;  // 128: a tile and its mirror image
constexpr std::size_t mirrorLast = quadrantSide - 1;      // 127: cell c mirrors cell 127 - c
constexpr std::array<std::uint16_t, data::tileCount> tileBase = {quadrantBase0, quadrantBase1,
                                                                 quadrantBase2};

// The one pixel the build overrides whatever the tile block holds there.
constexpr std::size_t forcedTile = 2;
constexpr std::size_t forcedX = data::tileSize - 1;
constexpr std::size_t forcedY = data::tileSize - 1;
constexpr std::uint8_t forcedIndex = 1;

}  // namespace

void buildTextureAtlas() {
    video::Block& atlas = *video::atlasBuffer;
    for (std::size_t t = 0; t < data::tileCount; ++t) {
        const std::size_t origin = tileBase[t];
        for (std::size_t y = 0; y < data::tileSize; ++y) {
            for (std::size_t x = 0; x < data::tileSize; ++x) {
                std::uint8_t p =
                    data::textureTiles[y * data::tileStripWidth + t * data::tileSize + x];
                // faithful: this pixel is always index 1, even if the tile block says otherwise.
                if (t == forcedTile && x == forcedX && y == forcedY) p = forcedIndex;
                const std::size_t top = origin + y * atlasRowBytes;
                const std::size_t bottom = origin + (mirrorLast - y) * atlasRowBytes;
                atlas[top + x] = p;
                atlas[top + mirrorLast - x] = p;
                atlas[bottom + x] = p;
                atlas[bottom + mirrorLast - x] = p;
            }
        }
    }
}

}  // namespace effects
