// Scene placeholder: waits refresh by refresh until its end position.
#include "driver/frame_clock.h"
#include "scenes/scenes.h"

namespace scenes {

using driver::songPosition;
using driver::songRow;

void runGreetingsScene() {
    driver::waitFrame();
    for (;;) {
        driver::waitFrame();
        if ((songPosition == 5 && songRow > 59) || songPosition > 5) return;
    }
}

}  // namespace scenes
