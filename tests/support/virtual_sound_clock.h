// The sound device and refresh clock of a test or benchmark that drives a run by
// itself: the clock is virtual, one refresh a wait, and each refresh's music is
// read from the player as the clock reaches it. The display of the test keeps
// one beside it and reads the music of each refresh it is shown.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/machine.h"
#include "platform/module_player.h"

namespace testing_support {

class VirtualSoundClock final : public platform::SoundDevice, public platform::RefreshClock {
  public:
    std::string open() override { return ""; }
    void close() override {}
    void start(platform::ModulePlayer& player) override {
        player_ = &player;
        ticks_ = platform::refreshesEndedBy(player.renderedFrames());
    }
    void stop() override { player_ = nullptr; }
    std::uint64_t heardFrames() override {
        return platform::refreshEndFrame(ticks_ > 0 ? ticks_ - 1 : 0);
    }
    void start(void (*onTick)()) override { onTick_ = onTick; }
    void awaitTick(const std::atomic<std::uint16_t>&) override {
        ++ticks_;
        const std::uint64_t frames =
            platform::refreshEndFrame(ticks_) - platform::refreshEndFrame(ticks_ - 1);
        music_.assign(static_cast<std::size_t>(frames) * 2, 0);
        if (player_ != nullptr) player_->render(music_);
        if (onTick_ != nullptr) onTick_();
    }

    /// The stereo samples of the refresh the clock reached last (16-bit, interleaved).
    const std::vector<std::int16_t>& music() const { return music_; }

  private:
    platform::ModulePlayer* player_ = nullptr;
    std::uint64_t ticks_ = 0;
    std::vector<std::int16_t> music_;
    void (*onTick_)() = nullptr;
};

}  // namespace testing_support
