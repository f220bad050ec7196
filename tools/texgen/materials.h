// The three texture tiles in full colour, before they share one palette.
#pragma once

#include <array>

#include "field.h"

namespace texgen {

/// A colour in palette units: each component 0..63 (not yet rounded).
struct Rgb {
    double r = 0.0;
    double g = 0.0;
    double b = 0.0;
};

/// One tile in full colour, row-major: pixel (x, y) is element y*64 + x.
using Image = std::array<Rgb, tilePixels>;

/// Tile 0: dark cloudy red-brown and violet with bright rims, brightest at its
/// top-left corner, in a darker frame along its inner edges; its rows near the
/// top edge (which the first tunnel joins to tile 2's top edge) turn into
/// dusk's rows, so the two meet softly. dusk is tile 2 (makeDuskTile).
Image makeCloudTile(const Image& dusk);

/// Tile 1: grey-green mottled metal, a large soft white highlight right of
/// centre and a second at the top-left corner; the strip's near-white.
Image makeMetalTile();

/// Tile 2: dark blue-violet shading, bright at the top-left corner, falling to
/// black at the right and bottom edges; the strip's near-black.
Image makeDuskTile();

}  // namespace texgen
