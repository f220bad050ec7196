// The shared fade in and out, stepped once per pass.
#include "scenes/scene_fade.h"

#include "data/palette.h"
#include "driver/frame_clock.h"
#include "video/fade.h"
#include "video/screen.h"

namespace scenes {

void stepSceneFade(std::uint16_t fadeInEnd, std::uint16_t lastPosition, std::uint16_t fadeOutRow) {
    using driver::songPosition;
    if (songPosition < fadeInEnd) {
        video::raiseLevel(video::fadeLevel, driver::frameDelta);
        video::scalePalette(video::workPalette, data::basePalette, video::fadeLevel,
                            video::keepColourZero);
    }
    if (songPosition == lastPosition && driver::songRow >= fadeOutRow) {
        video::lowerLevel(video::fadeLevel, driver::frameDelta);
        video::scalePalette(video::workPalette, data::basePalette, video::fadeLevel,
                            video::keepColourZero);
    }
}

}  // namespace scenes
