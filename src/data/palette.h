// The embedded palette, made at build time by tools/texgen together with the
// texture tiles whose colours it holds.
#pragma once

#include "video/formats.h"

namespace data {

/// Colour 0 black; 1..232 the textures' colours, brightness rising with the index
/// from (2,1,1) to (63,63,62); 233..248 white; 249..250 black; 251..255 greys
/// (10,10,10) (20,20,20) (30,30,30) (50,50,50) (63,63,63). Components 0..63.
extern const video::Palette basePalette;

}  // namespace data
