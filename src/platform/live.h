// The live run's services: an SDL window, SDL audio output (or none), and a
// refresh tick paced by the samples the listener has actually heard.
#pragma once

#include <memory>
#include <string>

#include "platform/machine.h"

namespace platform {

struct WindowOptions {
    int scale = 0;            ///< whole scale factor; 0: the largest that fits the desktop
    bool fullscreen = false;  ///< letterboxed full screen from the start
    bool vsync = true;        ///< present in step with the monitor, so the picture never tears
};

/// A window showing the frame with square pixels; Escape, closing the window,
/// SIGINT or SIGTERM request a stop; Alt+Enter toggles full screen; F12 writes
/// the picture shown to ./vorla-DATE-TIME.png and says so on stderr.
std::unique_ptr<Display> makeWindowDisplay(const WindowOptions& options);

/// SDL audio output at 44,100 Hz stereo.
std::unique_ptr<SoundDevice> makeSdlSound();

/// No audio device: the music is rendered and discarded at the speed of a steady clock.
std::unique_ptr<SoundDevice> makeSilentSound();

/// Calls the tick at every refresh boundary of the sound device's heard samples.
std::unique_ptr<RefreshClock> makeAudioClock(SoundDevice& sound);

}  // namespace platform
