// The module player: libxmp rendering the song tick by tick, with a log of
// where each row began so that position and row can be told for the sample
// being heard, not for the tick last rendered.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <span>
#include <string>
#include <vector>

namespace platform {

/// Order position and row of the song.
struct SongPoint {
    std::uint16_t position;
    std::uint16_t row;
};

class ModulePlayer {
  public:
    ModulePlayer();
    ~ModulePlayer();
    ModulePlayer(const ModulePlayer&) = delete;
    ModulePlayer& operator=(const ModulePlayer&) = delete;

    /// Reads a whole module from memory. Returns "" or the player's message.
    std::string load(std::span<const std::uint8_t> module);

    /// Starts at order position 0, row 0: 44,100 Hz, 16-bit stereo, ProTracker rules.
    /// Returns "" or the player's message.
    std::string start();

    /// Master volume 0..64, 64 = unity, linear.
    void setVolume(int volume);

    /// The master volume in force for what render() makes now, 0..64.
    int volume();

    /// Panning of one channel, -64 left .. 0 centre .. 64 right.
    void setPanning(int channel, int panning);

    /// Renders the next frames sample frames (interleaved left, right) into out.
    void render(std::span<std::int16_t> out);

    /// Sample frames rendered since start.
    std::uint64_t renderedFrames();

    /// The position and row that are sounding once frame sample frames have played.
    SongPoint pointAt(std::uint64_t frame);

    /// Playback ends; render() gives silence from now on.
    void stop();

    /// True while the player keeps to ProTracker's rules, whatever the file suggests; for tests.
    bool followsProTrackerRules();
    /// The stereo separation in force (0 = every channel in the middle), for tests.
    int stereoSeparation();

  private:
    struct RowStart {
        std::uint64_t frame;
        SongPoint point;
    };
    void renderTick();  // one player tick into tick_, logging a new row

    std::mutex mutex_;
    void* context_ = nullptr;  // xmp_context, kept opaque so only this file sees libxmp
    bool loaded_ = false;
    bool playing_ = false;
    std::vector<std::int16_t> tick_;    // the current tick's samples
    std::size_t tickUsed_ = 0;          // of tick_, in samples
    std::uint64_t rendered_ = 0;        // frames handed out
    std::uint64_t tickStart_ = 0;       // frame at which tick_ begins
    std::array<RowStart, 256> rows_{};  // ring of the most recent row starts
    std::size_t rowCount_ = 0;
    std::array<int, 64> panning_{};
    int volume_ = 64;  // unity until setVolume
};

}  // namespace platform
