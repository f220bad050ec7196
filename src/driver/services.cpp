// The open and close sequence of the machine's services. The music kit runs the
// sound device and the refresh clock between them; the display module only shows
// refreshes on a display opened here.
#include "driver/services.h"

#include <utility>

#include "driver/demo.h"
#include "music/music.h"
#include "platform/machine.h"
#include "video/screen.h"

namespace driver {

namespace {
bool displayOpen = false;
}  // namespace

void openDisplay() {
    video::videoMemory.fill(0);
    video::loadedPalette.fill(0);
    std::string error = platform::machine.display->open();
    if (!error.empty()) throw DisplayFailure{std::move(error)};
    displayOpen = true;
}

int stopServices() {
    music::stopRetraceTimer();
    music::stopModule(moduleHandle);
    music::freeModule(moduleHandle);
    music::closeMusic();
    // A recording knows whether it is complete only once its files are finished.
    const int exitCode = displayOpen ? platform::machine.display->close() : 0;
    displayOpen = false;
    return exitCode;
}

}  // namespace driver
