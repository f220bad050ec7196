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
    /// The recording's refresh number index (from 0): frame through palette, and what the
    /// driver reported (info.index: the refresh of a whole run, from the song's start).
    virtual void frame(std::uint64_t index, const video::Block& frame,
                       const video::Palette& palette, const Refresh& info) = 0;
    /// The music heard during the refreshes given so far (interleaved stereo).
    virtual void audio(std::span<const std::int16_t> samples) = 0;
    /// Completes the output; complete is false when the run was stopped before its end.
    virtual void finish(bool complete) = 0;
    /// "" while all is well, else the first write error.
    virtual std::string error() const = 0;
    /// After finish(): bytes of the files it left, for the summary line (0: not known).
    virtual std::uint64_t bytesWritten() const { return 0; }
    /// True for a sink that keeps nothing: the run it takes has no summary to give.
    virtual bool discards() const { return false; }
};

/// A sink that keeps nothing: frames and music go nowhere and nothing fails.
class DiscardingSink : public FrameSink {
  public:
    std::string begin() override { return ""; }
    void frame(std::uint64_t, const video::Block&, const video::Palette&, const Refresh&) override {
    }
    void audio(std::span<const std::int16_t>) override {}
    void finish(bool) override {}
    std::string error() const override { return ""; }
    bool discards() const override { return true; }
};

/// Where a recording run stands, for its progress line.
struct Progress {
    std::string label;      ///< "recording", "encoding"
    std::uint64_t done;     ///< refreshes recorded
    std::uint64_t total;    ///< refreshes the run will have (at least done)
    double elapsedSeconds;  ///< wall time since the first refresh
    bool finishing;         ///< every refresh is in; the output is being completed
};

/// The progress line, "vorla: LABEL [bar] NN% ...", shortened to fit in columns - 1
/// characters so a terminal of that width never wraps it: the bar narrows first,
/// then the least needed details go.
std::string progressLine(const Progress& progress, int columns);

/// The line that replaces it at the end: frames, seconds of the demo, wall seconds,
/// the multiple of real time and, when bytes is not 0, the size written; with columns
/// (a terminal's width, 0: no limit) at most columns - 1 characters, the least
/// needed details left out first.
std::string progressSummary(std::uint64_t frames, double elapsedSeconds, std::uint64_t bytes,
                            int columns = 0);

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
