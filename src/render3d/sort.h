// The painter's-order depth sort of a frame's visible faces.
#pragma once

#include <cstdint>

#include "render3d/geometry.h"

namespace render3d {

/// Sorts sortList[lo..hi] (0-based, hi >= lo - 1) by falling depthKey (signed),
/// moving whole entries. A quicksort with the first key as pivot: not stable,
/// and its exact partitioning fixes the order of equal keys (the picture
/// depends on it). Uses a bounded explicit stack, never deep recursion.
void sortFaces(std::int16_t lo, std::int16_t hi);

}  // namespace render3d
