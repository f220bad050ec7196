// The page's refresh clock (sound.cpp): it ticks each refresh boundary as its
// music comes due at the page's speakers, and says which one it ticked last.
// Until the viewer starts the run it ticks nothing and prepares the run instead.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/machine.h"

namespace platform::web {

/// The page's audio output (makeAudioOutput): the music queued to the page.
class WebAudioSound;

/// Ticks the refresh boundaries as their music comes due, one per wait, so each
/// pass draws one refresh and every picture the page shows is one the recorder
/// writes; between ticks the wait sleeps, which hands the thread back to the page.
class WebClock final : public RefreshClock {
  public:
    /// Follows sound: the page's output, or any other device (a run without the page's
    /// sound), whose heard frames it then ticks without drawing ahead.
    explicit WebClock(SoundDevice& sound);
    void start(void (*onTick)()) override;
    void stop() override;
    void awaitTick(const std::atomic<std::uint16_t>& ticks) override;
    void letHostRun() override;
    /// The refresh boundary ticked last, counted from the song's start (0 until one is):
    /// the picture a scene shows after boundary b is the one the recorder writes as frame b.
    std::uint64_t lastTicked() const { return ticked_; }

  private:
    // Before the first refresh, while the page shows its start card: renders the song's
    // tape and does the run's spare-time work, a slice at a time, until the viewer starts
    // the run (or a stop is asked for); then the page's sound output begins.
    void waitForViewer();
    void tick();

    SoundDevice& sound_;
    WebAudioSound* web_;  // the page's output, or none
    void (*onTick_)() = nullptr;
    std::uint64_t next_ = 0;
    std::uint64_t ticked_ = 0;
    double resumed_ = 0;  // when the wait last handed the thread back, in ms
    bool tickedSinceStart_ = false;
};

}  // namespace platform::web
