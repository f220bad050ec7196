// The frame clock: the refresh counter shared with the timer, and the wait
// that every scene pass begins with.
#include "driver/frame_clock.h"

#include <cstdlib>

#include "driver/demo.h"
#include "driver/frame_stats.h"
#include "music/music.h"
#include "video/screen.h"

namespace driver {

std::atomic<std::uint16_t> tickCount{0};
std::uint16_t frameDelta = 0;
std::uint16_t songPosition = 0;
std::uint16_t songRow = 0;
int currentScene = 0;

void onRetrace() {
    tickCount.fetch_add(1);
}

void waitFrame() {
    statsPassEnded();
    // What the pass drew is complete: a window shows it now, as the original's
    // display memory did, not one refresh later.
    video::showPassEnd();
    // Blocks on the tick rather than spinning: the refreshes still accumulate
    // while a scene does set-up work, and show up as one large frameDelta.
    while (tickCount.load() == 0) music::awaitRetrace(tickCount);
    frameDelta = tickCount.exchange(0);

    const music::PlayerInfo info = music::getPlayerInfo();
    songPosition = info.position;
    songRow = info.row;

    video::showRefresh({songPosition, songRow, currentScene});
    if (video::quitRequested()) abortDemo();
    statsFrameShown(frameDelta);
}

void abortDemo() {
    music::stopServices();
    printFrameStats(stderr, startScene);
    // Escape ends a run with 0; an output that was cut short or failed says so.
    std::exit(video::displayExitCode());
}

}  // namespace driver
