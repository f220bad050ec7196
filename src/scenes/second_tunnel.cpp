// Scene placeholder: waits refresh by refresh until its end position.
#include "driver/frame_clock.h"
#include "scenes/scenes.h"

namespace scenes {

using driver::songPosition;
using driver::songRow;

void runSecondTunnelScene() {
    driver::waitFrame();
    for (;;) {
        driver::waitFrame();
        if (songPosition > 13) return;
    }
}

}  // namespace scenes
