// The live run's services: a window and audio output (or none), and a refresh
// tick paced by the samples the listener has actually heard. SDL provides them
// (platform/sdl/); in the web build a page does (platform/web/).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/machine.h"

namespace platform {

/// What the window's keys change in the sound being heard.
class SoundControls {
  public:
    virtual ~SoundControls() = default;
    /// Pauses or resumes the sound; heardFrames() stands still while paused, so the
    /// refresh tick stops with it and resumes on the same grid.
    virtual void setPaused(bool paused) = 0;
    /// The output volume in percent, 0..100: what reaches the speakers, not the song's
    /// master volume (which the final scene drives).
    virtual void setOutputVolume(int percent) = 0;
};

/// How long the title shows the output volume after - or +, in milliseconds: the
/// window's and the page's.
inline constexpr int volumeShownMs = 2000;

/// A line over the 320x200 picture, in picture pixels, and its colour (0xRRGGBB).
struct OverlayLine {
    std::int32_t x0, y0, x1, y1;
    std::uint32_t rgb;
};

/// What the window's I key opens: the inspector of the refresh shown.
class InspectorView {
  public:
    virtual ~InspectorView() = default;
    /// Opens the inspector (it sees the demo from the next pass on) or closes it. True when,
    /// opened, it needs the run to go again to the refresh shown even while it plays: what
    /// it shows is found at a seek (the run's fade and flash, the first time).
    virtual bool setOpen(bool open) = 0;
    /// A few lines on the refresh shown, for the terminal.
    virtual std::string summary() = 0;
    /// The lines to draw over the picture shown: the wireframe in painter's order.
    virtual std::vector<OverlayLine> overlay() = 0;
};

struct WindowOptions {
    int scale = 0;            ///< whole scale factor; 0: the largest that fits the desktop
    bool fullscreen = false;  ///< letterboxed full screen from the start
    bool vsync = true;        ///< present in step with the monitor, so the picture never tears
    SoundControls* sound = nullptr;      ///< what Space and -/+ act on; none: those keys do nothing
    const std::uint8_t* icon = nullptr;  ///< iconSize x iconSize RGBA pixels, or none
    int iconSize = 0;
    InspectorView* inspector = nullptr;  ///< what I opens and closes; none: I does nothing
};

/// The live run's display. On the desktop, a resizable window showing the frame with square pixels
/// at the largest whole factor that fits, centred on black; Escape, closing the window, SIGINT,
/// SIGTERM or SIGHUP request a stop; Space pauses and resumes picture and sound; , and . step one
/// refresh back and forward (and pause), Left and Right ask for a move of 5 s, with Shift of one
/// song row, Page Up and Page Down of a scene, Home to the start (moveRequested); the title shows
/// the moment (0:41.30 · 8/12 · scene 4) while paused and just after a move; - and + step the
/// output volume (shown for a moment in the title); Alt+Enter toggles full screen (the mouse cursor
/// is hidden there only); F12 writes the picture shown to ./vorla-DATE-TIME.png and says so on
/// stderr. In the web build, the page's canvas, which takes its keys and controls from the page
/// (the options have no say there).
std::unique_ptr<Display> makeLiveDisplay(const WindowOptions& options);

/// The audio output at 44,100 Hz stereo: SDL's, which is also SoundControls; in the web
/// build the page's Web Audio output, which is not (the page's script pauses it and
/// sets its volume).
std::unique_ptr<SoundDevice> makeAudioOutput();

/// No audio device: the music is rendered and discarded at the speed of a steady clock;
/// the device is also SoundControls (its pause stops that clock).
std::unique_ptr<SoundDevice> makeSilentSound();

/// Calls the tick at every refresh boundary of the sound device's heard samples.
std::unique_ptr<RefreshClock> makeAudioClock(SoundDevice& sound);

}  // namespace platform
