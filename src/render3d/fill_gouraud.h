// The Gouraud triangle filler: a palette index varying linearly across the
// triangle, into renderTarget.
#pragma once

#include <cstdint>

#include "render3d/scanline.h"

namespace render3d {

/// Fills one triangle into *video::renderTarget. corners: x, y in pixels and
/// shade a palette index (u, v unused); shadeStep: shade change per pixel
/// along a row in 8.8. A pixel gets bits 8..15 of its 8.8 shade (wrapping
/// modulo 256). Writes rows 0..199 and columns 0..318 only, whatever the corners.
void fillGouraudTriangle(const Corners& corners, std::int32_t shadeStep);

}  // namespace render3d
