// The capture told in short: a few lines for a terminal, and the wireframe of
// the pass's last mesh draw as coloured segments to draw over the picture.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "inspect/capture.h"

namespace inspect {

/// A few lines on the refresh shown: the scene and song time, the cues that held for its
/// pass, what the pass drew (mesh draws with faces drawn of tested and the depth keys,
/// or the lookup render with its scroll), the fade and flash, and the pass cost.
std::string summaryText(const ShownCapture& capture);

/// The fade level and flash over the whole run as numbers: each ramp of either as "from
/// -> to over #first-#last" (refresh numbers; steps a few refreshes apart are one ramp),
/// then their values at refresh `now`. One line saying they are not known yet when
/// levels is empty.
std::string curveText(const std::vector<video::RefreshLevels>& levels, std::uint64_t now);

/// One line over the 320x200 picture, in picture pixels, with its colour (0xRRGGBB).
struct Segment {
    std::int32_t x0, y0, x1, y1;
    std::uint32_t rgb;
};

/// The three edges of every face of the pass's last mesh draw, in painter's order, each
/// face coloured by its place in that order: blue for the first (farthest), red for the
/// last (nearest). None when the pass drew no mesh.
std::vector<Segment> wireframe(const ShownCapture& capture);

}  // namespace inspect
