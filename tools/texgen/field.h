// Scalar fields on one 64x64 tile that stay smooth where the atlas mirrors the
// tile: noise and shapes built only from functions even about those lines.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "data/textures.h"

namespace texgen {

inline constexpr int tileSide = static_cast<int>(data::tileSize);  ///< 64 pixels
inline constexpr std::size_t tilePixels = data::tileSize * data::tileSize;

/// One value per tile pixel, row-major: pixel (x, y) is element y*64 + x.
using Field = std::array<double, tilePixels>;

/// splitmix64: our own generator, so the tiles are the same bytes on every
/// compiler and library (std:: distributions are implementation-defined).
class Rng {
  public:
    explicit Rng(std::uint64_t seed) : state_(seed) {}
    /// Next 64 random bits.
    std::uint64_t next();
    /// Uniform in [0, 1), 53 bits.
    double uniform();
    /// Standard normal (Box-Muller, one value per call).
    double gaussian();

  private:
    std::uint64_t state_;
};

/// 0 on the tile's outer edges (x = -0.5, where the atlas wraps), 1 on its
/// inner edge (x = 63.5, the quadrant's middle line), with zero slope at both,
/// so anything built from it has no crease where the tile is mirrored.
double towardMiddle(double coord);

/// Gaussian bump of the given radius (pixels) at (cx, cy), summed with its
/// mirror and wrap images so that it continues smoothly across every mirror line.
double mirroredBump(double x, double y, double cx, double cy, double radius);

/// Random cosine series with unit variance at every pixel. Frequencies count
/// half-cycles across the tile (one full cycle across the mirrored quadrant);
/// amplitude falls as frequency^-slope between lowest and highest, none outside.
/// Every term is even about both mirror lines, so the field mirrors seamlessly.
Field cosineNoise(Rng& rng, double slope, double lowest, double highest);

/// Value of a field at pixel (x, y).
inline double at(const Field& f, int x, int y) {
    return f[static_cast<std::size_t>(y * tileSide + x)];
}

}  // namespace texgen
