// Reduction of the three full-colour tiles to one shared ramp of palette
// colours sorted by brightness, and the mapping of tile pixels onto it.
#pragma once

#include <cstdint>
#include <vector>

#include "materials.h"

namespace texgen {

/// A palette colour: components 0..63.
struct Colour6 {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    bool operator==(const Colour6&) const = default;
};

/// Brightness as 30R + 59G + 11B (integer, so ties and order are exact).
int brightness(const Colour6& c);

/// The colours of count entries in rising brightness (not strictly): the
/// first is exactly darkest and the last exactly brightest; the others are
/// cluster centres (k-means in 6-bit RGB, deterministic start) of pixels.
/// Pixels darker than darkest or brighter than brightest are taken as those.
/// emphasis (one factor per pixel) lets a picture claim more of the entries.
std::vector<Colour6> reduceToRamp(const std::vector<Rgb>& pixels,
                                  const std::vector<double>& emphasis, std::size_t count,
                                  Colour6 darkest, Colour6 brightest);

/// Position in ramp (first..last inclusive) of the colour nearest to c.
std::size_t nearestInRamp(const std::vector<Colour6>& ramp, const Rgb& c, std::size_t first,
                          std::size_t last);

}  // namespace texgen
