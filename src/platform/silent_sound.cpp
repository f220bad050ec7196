// No audio device: the music is rendered and thrown away at the pace of a
// steady clock, so that position and row advance as they would aloud. The
// live run uses it with --no-sound, in a window or in a web page alike.
#include <chrono>
#include <mutex>
#include <vector>

#include "platform/live.h"
#include "platform/module_player.h"

namespace platform {

namespace {

using SteadyClock = std::chrono::steady_clock;

// Heard is what a steady clock says has passed; the player renders up to there.
class SilentSound final : public SoundDevice, public SoundControls {
  public:
    std::string open() override { return ""; }
    void start(ModulePlayer& player) override {
        std::lock_guard lock(mutex_);
        player_ = &player;
        started_ = pausedAt_ = SteadyClock::now();
        rendered_ = startFrame_ = player.renderedFrames();
    }
    void stop() override {
        std::lock_guard lock(mutex_);
        player_ = nullptr;
    }
    void close() override {}
    void setPaused(bool paused) override {
        std::lock_guard lock(mutex_);
        if (paused == paused_) return;
        // The time spent paused is not heard: the clock resumes where it stopped.
        if (paused) {
            advance();  // everything up to the pause has been heard
            pausedAt_ = SteadyClock::now();
        } else {
            started_ += SteadyClock::now() - pausedAt_;
        }
        paused_ = paused;
    }
    void setOutputVolume(int) override {}
    std::uint64_t heardFrames() override {
        std::lock_guard lock(mutex_);
        advance();
        return rendered_;
    }

  private:
    // Renders up to what the clock says has been heard by now (mutex_ held).
    void advance() {
        if (player_ == nullptr || paused_) return;
        const double since = std::chrono::duration<double>(SteadyClock::now() - started_).count();
        const auto now = startFrame_ + static_cast<std::uint64_t>(since * sampleRate);
        if (now > rendered_) {
            scratch_.resize(static_cast<std::size_t>(now - rendered_) * 2);
            player_->render(scratch_);
            rendered_ = now;
        }
    }

    std::mutex mutex_;
    ModulePlayer* player_ = nullptr;
    SteadyClock::time_point started_{};
    SteadyClock::time_point pausedAt_{};
    bool paused_ = false;
    std::uint64_t rendered_ = 0;
    std::uint64_t startFrame_ = 0;  // what the player had rendered at start
    std::vector<std::int16_t> scratch_;
};

}  // namespace

std::unique_ptr<SoundDevice> makeSilentSound() {
    return std::make_unique<SilentSound>();
}

}  // namespace platform
