// An in-process recording: the demo's services replaced by the offline
// recorder with a sink that keeps refreshes in memory, so a test can run set-up
// and any scenes and then read what was shown, refresh by refresh.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/machine.h"
#include "platform/offline/recorder.h"
#include "video/screen.h"

namespace testing_support {

/// One refresh as the display showed it.
struct ShownFrame {
    std::vector<std::uint8_t> pixels;  ///< the 64,000 visible bytes
    video::Palette palette;            ///< the palette loaded at that refresh
    platform::Refresh info;            ///< position, row and scene reported to the scene
};

class InProcessRecording {
  public:
    /// keep(index, info) decides which refreshes are kept whole (all others only in the timeline).
    using KeepRule = std::function<bool(std::uint64_t, const platform::Refresh&)>;
    explicit InProcessRecording(KeepRule keep = [](std::uint64_t, const platform::Refresh&) {
        return false;
    });
    ~InProcessRecording();
    InProcessRecording(const InProcessRecording&) = delete;
    InProcessRecording& operator=(const InProcessRecording&) = delete;

    /// driver::setupDemo() on the recorder, with the frame clock reset first.
    void setUp();
    /// driver::shutdownDemo(), then the blocks set-up made are released.
    void shutDown();

    std::vector<platform::Refresh> timeline;   ///< every refresh shown, in order
    std::map<std::uint64_t, ShownFrame> kept;  ///< the refreshes that keep() chose
    std::vector<std::int16_t> audio;           ///< all music rendered, interleaved stereo

    /// The first kept refresh whose info matches, or nullptr.
    const ShownFrame* find(const std::function<bool(const platform::Refresh&)>& match) const;

  private:
    std::unique_ptr<platform::Recorder> recorder_;
    platform::Machine saved_;
    bool setUp_ = false;
};

}  // namespace testing_support
