// The first tunnel: a polar tunnel twisted into a spiral that winds and unwinds,
// drawn straight into the displayed frame, with one inverse flash at position 7.
#include <cstdint>

#include "driver/frame_clock.h"
#include "effects/lookup_renderers.h"
#include "effects/polar_tables.h"
#include "render3d/geometry.h"
#include "scenes/lookup_scene_rules.h"
#include "scenes/scenes.h"
#include "video/fade.h"
#include "video/screen.h"

namespace scenes {

void runFirstTunnelScene() {
    // Slow: the previous scene's last picture stays up meanwhile.
    effects::buildFirstTunnelTables();
    std::uint16_t twistAngle = 0;
    video::fadeLevel = video::levelNone;
    video::Flash flash;
    flash.reset();
    // Takes the refreshes the build spent, so they never reach the loop's deltas.
    driver::waitFrame();
    // From here on only colours 1..255 are written: colour 0 stays black in both,
    // and the second tunnel relies on auxPalette's.
    video::auxPalette.fill(0);
    video::workPalette.fill(0);

    for (;;) {
        const driver::Refresh now = driver::waitFrame();
        stepTunnelPalette(now, flash, firstTunnelFlashPosition);
        twistAngle = render3d::advanceAngle(twistAngle, now.delta);
        fillTwistTable(effects::twistTable, render3d::CosineTable[twistAngle]);
        if (driver::drawing) effects::drawTwistedTunnel();
        if (now.position > firstTunnelFlashPosition) break;
    }

    video::clearVideoMemory();
}

}  // namespace scenes
