// The shared fade in and out, stepped once per pass.
#include "scenes/scene_fade.h"

#include "data/palette.h"
#include "video/fade.h"
#include "video/screen.h"

namespace scenes {

// Between the two windows neither branch runs, so fadeLevel and workPalette keep their last
// values.
void stepSceneFade(const driver::Refresh& now, std::uint16_t fadeInEnd, std::uint16_t lastPosition,
                   std::uint16_t fadeOutRow) {
    if (now.position < fadeInEnd) {
        video::raiseLevel(video::fadeLevel, now.delta);
        // Scaled afresh from basePalette, not from the previous workPalette, so rounding losses
        // cannot build up from pass to pass.
        video::scalePalette(video::workPalette, data::basePalette, video::fadeLevel,
                            video::keepColourZero);
    }
    // The row counts only within lastPosition itself; at any later position the level stops
    // falling.
    if (now.position == lastPosition && now.row >= fadeOutRow) {
        video::lowerLevel(video::fadeLevel, now.delta);
        video::scalePalette(video::workPalette, data::basePalette, video::fadeLevel,
                            video::keepColourZero);
    }
}

}  // namespace scenes
