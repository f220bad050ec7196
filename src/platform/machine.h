// What the demo needs from the machine it runs on, as three small services:
// a display shown once per refresh, a sound device that plays the music and
// tells how much of it has been heard, and a refresh tick paced by that sound.
// The live run (SDL) and the offline recorder each provide all three.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "video/formats.h"

namespace platform {

class ModulePlayer;

using video::Refresh;

/// A move through the run asked for by the viewer.
using Move = video::Move;

/// Shows the 320x200 indexed frame.
class Display {
  public:
    virtual ~Display() = default;
    /// Makes the output ready (a window appears, a recording's files are begun, the stop
    /// signals are installed); returns "" or a one-line error. Opening twice is harmless.
    virtual std::string open() = 0;
    /// Ends the output: a window goes, a recording's files are completed (or, stopped,
    /// left marked incomplete) and its closing line printed. Returns the process exit code
    /// the output calls for: non-zero when what it was writing failed or was cut short.
    virtual int close() = 0;
    /// One refresh: what is seen is the first 64,000 bytes of frame through palette; a
    /// recording writes it with info as its next frame.
    virtual void refresh(const video::Block& frame, const video::Palette& palette,
                         const Refresh& info) = 0;
    /// The pass has finished drawing frame through palette, before the wait for the
    /// next refresh. A display that shows pictures as they are made (a window) may
    /// show it now, as display memory showed a write at once; refresh() still follows.
    virtual void passEnded(const video::Block& frame, const video::Palette& palette) {
        (void)frame;
        (void)palette;
    }
    /// Takes in the viewer's input since the last call; a paused display blocks here
    /// until it is resumed, a move is asked for or a stop. True once the user asked to
    /// stop: Escape held, window closed, SIGINT or SIGTERM (the recorder also counts a
    /// failed write as a stop).
    virtual bool takeViewerInput() = 0;
    /// A move asked for since the last call, taken once; none by default.
    virtual std::optional<Move> moveRequested() { return std::nullopt; }
};

/// Plays the music that a ModulePlayer renders.
class SoundDevice {
  public:
    virtual ~SoundDevice() = default;
    /// Opens the device, silent; returns "" or the kit's message.
    virtual std::string open() = 0;
    /// Starts pulling 44,100 Hz stereo frames from player, continuing from its reading
    /// position (a seek moves it between a stop and a start); it must outlive stop().
    virtual void start(ModulePlayer& player) = 0;
    /// Stops pulling: nothing more is heard, and heardFrames() stands still.
    virtual void stop() = 0;
    /// Closes the device.
    virtual void close() = 0;
    /// Sample frames of the player's output the listener has heard, counted from the
    /// player's start (device latency removed); at start() it is what the player had rendered.
    virtual std::uint64_t heardFrames() = 0;
};

/// The refresh tick: calls onTick once per refresh of the 70.0863 Hz mode.
class RefreshClock {
  public:
    virtual ~RefreshClock() = default;
    /// Ticks from the refresh boundary after the sound heard so far (the first one, at
    /// set-up), so a run handed over mid-song keeps its refresh grid.
    virtual void start(void (*onTick)()) = 0;
    /// No more ticks; a thread of its own, if any, has ended when it returns.
    virtual void stop() = 0;
    /// Returns once ticks is not 0 (it may return spuriously; callers loop).
    virtual void awaitTick(const std::atomic<std::uint16_t>& ticks) = 0;
    /// Called now and then (every 16 ms or so) while a run begun past its start replays
    /// the passes before it, before its first refresh: a clock on a thread its host shares
    /// (the page's) lets the host run for a moment; others do nothing.
    virtual void letHostRun() {}
};

/// The services in force for this run; set by the driver before set-up.
struct Machine {
    Display* display = nullptr;
    SoundDevice* sound = nullptr;
    RefreshClock* clock = nullptr;
};

extern Machine machine;

/// A point of a whole run worth marking: its first refresh and a name.
struct Landmark {
    std::uint64_t refresh;
    const char* name;
};

/// A whole run's length, scene starts and cues, for a display's slider. The driver fills
/// them in through `find` (the song is rendered up to its end the first time).
struct RunLandmarks {
    std::uint64_t refreshes = 0;
    std::vector<Landmark> scenes;  ///< scenes 1..6 in order
    std::vector<Landmark> cues;
    void (*find)() = nullptr;  ///< fills the above when called; set by the driver
};
extern RunLandmarks runLandmarks;

/// Work that makes the run's later moves cheap (its scene starts saved ahead), for a
/// machine to call while it waits with time to spare before the run's first refresh (the
/// page's start card): one piece per call, each a few milliseconds; false once none is
/// left. Set by the driver for each run; none until then.
extern bool (*spareTimeWork)();

/// Output sample rate of every sound device, in frames per second.
inline constexpr std::uint32_t sampleRate = 44100;

/// The 320x200 mode's refresh: 25.175 MHz dot clock / (800 x 449) = 70.0863 Hz.
inline constexpr std::uint64_t dotClockHz = 25175000;
inline constexpr std::uint64_t dotsPerRefresh = 800 * 449;

/// The sample frame at which refresh number t (from 0) ends: floor(t * 44100 / 70.0863...),
/// exact in integers so that picture and sound never drift apart.
constexpr std::uint64_t refreshEndFrame(std::uint64_t t) {
    return t * sampleRate * dotsPerRefresh / dotClockHz;
}

/// The number of refreshes that have ended by sample frame `frame`: the largest t with
/// refreshEndFrame(t) <= frame.
constexpr std::uint64_t refreshesEndedBy(std::uint64_t frame) {
    // The estimate is at most one too large (floor in refreshEndFrame); step back if so.
    std::uint64_t t = (frame * dotClockHz) / (sampleRate * dotsPerRefresh) + 1;
    while (refreshEndFrame(t) > frame) --t;
    return t;
}

}  // namespace platform
