// The offline recorder: a virtual refresh clock that advances exactly one
// refresh per wait, the music rendered in lockstep with it, and every refresh
// handed to a sink (image files, or a video encoder) as fast as the machine allows.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/machine.h"

namespace platform {

/// Where a recording goes, refresh by refresh.
class FrameSink {
  public:
    virtual ~FrameSink() = default;
    /// Prepares the output. Returns "" or a one-line error.
    virtual std::string begin() = 0;
    /// Refresh number index (from 0): frame through palette, and what the driver reported.
    virtual void frame(std::uint64_t index, const video::Block& frame,
                       const video::Palette& palette, const RefreshInfo& info) = 0;
    /// The music heard during the refreshes given so far (interleaved stereo).
    virtual void audio(std::span<const std::int16_t> samples) = 0;
    /// Completes the output; complete is false when the run was stopped before its end.
    virtual void finish(bool complete) = 0;
    /// "" while all is well, else the first write error.
    virtual std::string error() const = 0;
};

/// The three services of a recording run, sharing one virtual clock.
class Recorder {
  public:
    /// expectedFrames (the refresh the run ends at, counted from the song's start) sizes
    /// the progress bar; progress draws it on stderr, headed by label.
    Recorder(std::unique_ptr<FrameSink> sink, std::uint64_t expectedFrames, bool progress,
             std::string label = "recording");
    ~Recorder();
    Display& display();
    SoundDevice& sound();
    RefreshClock& clock();
    /// Refreshes recorded so far.
    std::uint64_t frames() const;

    struct State;

  private:
    std::unique_ptr<State> state_;
};

}  // namespace platform
