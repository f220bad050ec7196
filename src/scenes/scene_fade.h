// The fade the greetings scene and the tunnels share: in from black until a
// song position, out to black from a row of the last one.
#pragma once

#include <cstdint>

#include "driver/frame_clock.h"

namespace scenes {

/// One pass of the fade at refresh now, on video::fadeLevel: before position fadeInEnd the
/// level rises by now.delta, and from row fadeOutRow of position lastPosition on it falls by
/// it; each time it moves, video::workPalette becomes data::basePalette scaled by it, colour
/// 0 kept. Nothing is loaded into the display here.
void stepSceneFade(const driver::Refresh& now, std::uint16_t fadeInEnd, std::uint16_t lastPosition,
                   std::uint16_t fadeOutRow);

}  // namespace scenes
