// The affine textured triangle filler: 128x128 atlas windows into workBufferA.
#pragma once

#include <cstdint>

#include "render3d/scanline.h"

namespace render3d {

/// Fills one triangle into *video::workBufferA from the 128x128 window of
/// *video::atlasBuffer whose top-left texel is textureOrigin (row*256 + column),
/// wrapping inside the window. corners: x, y, u, v in pixels and texels (face
/// order); area: planeNumerator of x for the same order (0 draws nothing).
/// Writes rows 0..199 and columns 0..318 only, whatever the corners.
void fillTexturedTriangle(const Corners& corners, std::int32_t area, std::uint16_t textureOrigin);

}  // namespace render3d
