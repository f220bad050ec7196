// The title scene: a rippled warp of tile 2 in its own buffer, cross-fading from
// inverse to normal colours, then three credit lines and a fade to black.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "data/palette.h"
#include "driver/frame_clock.h"
#include "effects/atlas.h"
#include "effects/lookup_renderers.h"
#include "render3d/geometry.h"
#include "scenes/lookup_scene_rules.h"
#include "scenes/scenes.h"
#include "text/font.h"
#include "video/fade.h"
#include "video/screen.h"

namespace scenes {

namespace {

void drawCredits(const driver::Refresh& now) {
    for (const CreditLine& line : creditLines) {
        if (!creditShows(line, now.position, now.row)) continue;
        const auto start = static_cast<std::uint16_t>(line.topRow * video::screenWidth);
        text::drawText(line.text, start, text::centredFlag);
    }
}

}  // namespace

void runTitleScene() {
    // Held only while the scene runs, and given back however it is left (a seek unwinds
    // it); the warp overwrites its visible bytes every pass.
    const std::unique_ptr<video::Block, void (*)(video::Block*)> titleBuffer(video::allocateBlock(),
                                                                             video::releaseBlock);
    video::workPalette = data::basePalette;
    for (std::size_t i = 0; i < video::paletteBytes; ++i) {
        video::auxPalette[i] =
            static_cast<std::uint8_t>(video::componentMax - data::basePalette[i]);
    }
    // Normal colours over the still black frame: nothing shows until the first warp.
    video::setPalette(video::workPalette);
    video::renderTarget = titleBuffer.get();
    std::uint16_t warpAngle = 0;
    video::fadeLevel = video::levelFull;

    // The song's first rows pass on the black screen; there is always one wait,
    // even when the song is already past them.
    while (driver::waitFrame().row < titleWaitRow) {
    }

    for (;;) {
        const driver::Refresh now = driver::waitFrame();
        if (now.position == titleBlendPosition) {
            video::lowerLevel(video::fadeLevel, now.delta);
            video::blendTowardInverse(video::workPalette, data::basePalette, video::fadeLevel,
                                      video::keepColourZero);
        }
        if (now.position == titleCreditPosition && now.row >= titleFadeRow) {
            video::raiseLevel(video::fadeLevel, now.delta);
            video::scalePalette(video::workPalette, data::basePalette,
                                static_cast<std::int16_t>(video::levelFull - video::fadeLevel),
                                video::keepColourZero);
        }
        video::setPalette(video::workPalette);

        warpAngle = render3d::advanceAngle(warpAngle, now.delta);
        if (driver::drawing) {
            effects::drawLookupToTarget(effects::quadrantBase2, titleWarpScroll(warpAngle));
            drawCredits(now);
            video::presentBuffer(*titleBuffer);
        }
        if (now.position > titleLastPosition) break;
    }

    // The block goes with the scene: leave no reference to it; the next scene sets its own target.
    video::renderTarget = nullptr;
    video::clearVideoMemory();
}

}  // namespace scenes
