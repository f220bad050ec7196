// The second tunnel: a rippled tunnel sliding in a closed loop, tile 0 during
// position 12, then a flash into tile 2 sliding the other way along the radius.
#include <cstdint>

#include "data/palette.h"
#include "driver/frame_clock.h"
#include "effects/atlas.h"
#include "effects/lookup_renderers.h"
#include "effects/polar_tables.h"
#include "render3d/geometry.h"
#include "scenes/lookup_scene_rules.h"
#include "scenes/scenes.h"
#include "video/fade.h"
#include "video/screen.h"

namespace scenes {

void runSecondTunnelScene() {
    // The twin objects' last picture stays up meanwhile.
    effects::buildSecondTunnelTables();
    video::workPalette = data::basePalette;
    video::fadeLevel = video::levelNone;
    video::Flash flash;
    flash.reset();
    std::uint16_t tunnelAngle = 0;
    // Takes the refreshes the build spent, so they never reach the loop's deltas.
    driver::waitFrame();

    // auxPalette's colour 0 is never written here: it is the black the first tunnel left.
    for (;;) {
        const driver::Refresh now = driver::waitFrame();
        stepTunnelPalette(now, flash, secondTunnelFlashPosition);
        tunnelAngle = render3d::advanceAngle(tunnelAngle, now.delta);
        const std::int32_t sine = render3d::SineTable[tunnelAngle];
        const std::int32_t cosine = render3d::CosineTable[tunnelAngle];
        if (driver::drawing && now.position == secondTunnelTilePosition) {
            effects::drawLookupToScreen(effects::quadrantBase0, secondTunnelScroll(sine, cosine));
        }
        if (driver::drawing && now.position == secondTunnelFlashPosition) {
            effects::drawLookupToScreen(effects::quadrantBase2,
                                        secondTunnelReversedScroll(sine, cosine));
        }
        // The last pass draws nothing: its picture is the one of position 13.
        if (now.position > secondTunnelFlashPosition) break;
    }
}

}  // namespace scenes
