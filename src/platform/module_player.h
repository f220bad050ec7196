// The module player: libxmp rendering the song once, refresh by refresh, onto
// a tape of samples with a log of where each row began. Devices read the tape
// from wherever the run is; position and row are told for any sample, and a
// seek moves the reading to any sample at once.
#pragma once

#include <array>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "platform/sample_tape.h"

namespace platform {

/// Order position and row of the song.
struct SongPoint {
    std::uint16_t position;
    std::uint16_t row;
};

/// The master volume 0..64 the song is to have from the refresh that begins at a song
/// point on, or noVolumeChange.
using VolumeSchedule = int (*)(SongPoint point);
inline constexpr int noVolumeChange = -1;

class ModulePlayer {
  public:
    ModulePlayer();
    ~ModulePlayer();
    ModulePlayer(const ModulePlayer&) = delete;
    ModulePlayer& operator=(const ModulePlayer&) = delete;

    /// Reads a whole module from memory. Returns "" or the player's message.
    std::string load(std::span<const std::uint8_t> module);

    /// Starts at order position 0, row 0: 44,100 Hz, 16-bit stereo, ProTracker rules.
    /// The tape is empty; nothing is rendered until it is read. Returns "" or the
    /// player's message.
    std::string start();

    /// Master volume 0..64, 64 = unity, linear. Takes effect only before the tape's first
    /// sample: from then on the volume follows the schedule, which the tape has already
    /// applied to whatever has been rendered.
    void setVolume(int volume);

    /// Panning of one channel, -64 left .. 0 centre .. 64 right; like setVolume, only
    /// before the first sample.
    void setPanning(int channel, int panning);

    /// The volume changes the tape makes as it renders: at the end of each refresh n it
    /// asks schedule for the song point at the start of refresh n (see refreshEndFrame).
    void setVolumeSchedule(VolumeSchedule schedule);

    /// Renders the tape ahead of its readers on a thread of its own, up to sample frame
    /// `frames` (native builds; in the browser, a slice at a time through renderAheadSlice).
    void renderAhead(std::uint64_t frames);

    /// Renders up to `refreshes` more refreshes onto the tape toward the frame renderAhead
    /// asked for, for a machine without threads to do it while it waits (the page).
    /// Returns false once the tape reaches that frame (or nothing was asked for).
    bool renderAheadSlice(std::uint64_t refreshes);

    /// Copies the next out.size() / 2 sample frames (interleaved left, right) from the
    /// reading position into out and moves it on; silence once stopped.
    void render(std::span<std::int16_t> out);

    /// The reading position: sample frames from the song's start.
    std::uint64_t renderedFrames();

    /// Moves the reading position to sample frame `frame` (the tape is rendered up to it
    /// first if need be). Exact: what follows is what a run from the start hears there.
    void seek(std::uint64_t frame);

    /// The position and row that are sounding once frame sample frames have played
    /// (rendering the tape up to there first if need be).
    SongPoint pointAt(std::uint64_t frame);

    /// Playback ends; render() gives silence from now on.
    void stop();

    /// True while the player keeps to ProTracker's rules, whatever the file suggests; for tests.
    bool followsProTrackerRules();
    /// The stereo separation in force (0 = every channel in the middle), for tests.
    int stereoSeparation();
    /// Sample frames on the tape so far, for tests and benchmarks.
    std::uint64_t tapeFrames();

  private:
    struct RowStart {
        std::uint64_t frame;
        SongPoint point;
    };
    void renderTick();                   // one player tick into tick_, logging a new row
    void renderRefresh();                // the next refresh onto the tape (mutex_ held)
    void renderTo(std::uint64_t frame);  // the tape up to frame at least (mutex_ held)
    SongPoint pointOnTape(std::uint64_t frame) const;  // (mutex_ held, frame on the tape)
    void stopAhead();

    std::mutex mutex_;
    void* context_ = nullptr;  // xmp_context, kept opaque so only this file sees libxmp
    bool loaded_ = false;
    bool playing_ = false;
    std::vector<std::int16_t> tick_;  // the current tick's samples, interleaved
    std::size_t tickUsed_ = 0;        // of tick_, in samples
    // With every channel centred, left and right are the same sample: the tape keeps one.
    SampleTape tape_;
    std::uint64_t refreshesOnTape_ = 0;
    std::vector<RowStart> rows_;  // every row start on the tape, in order
    std::uint64_t read_ = 0;      // the reading position, in sample frames
    std::uint64_t aheadTo_ = 0;   // what renderAhead asked for, in sample frames
    VolumeSchedule schedule_ = nullptr;
    std::array<int, 64> panning_{};
    // The thread that renders ahead of the readers.
    std::thread ahead_;
    std::condition_variable aheadStop_;
    bool aheadRunning_ = false;
};

}  // namespace platform
