// Sound and the refresh tick in a web page. The page has one thread: the
// player renders here, between frames, a little ahead of what the page's
// audio output has played, and the tick follows the samples heard, as the
// window's audio clock does, so picture and music cannot drift apart.
#include <algorithm>
#include <vector>

#include "platform/live.h"
#include "platform/module_player.h"
#include "platform/web/page.h"

namespace platform {

namespace {

// Rendered ahead of what has been heard: about 70 ms, five refreshes, enough
// to ride over a slow frame or a late timer without a gap in the music.
constexpr std::uint64_t leadFrames = 3072;
// Rendered per step, in sample frames: about 11.6 ms.
constexpr std::uint64_t chunkFrames = 512;

class WebAudioSound final : public SoundDevice {
  public:
    std::string open() override {
        if (!web::pageAvailable())
            return "Sound Device hardware failure (no audio output: not running in a web page)";
        return "";
    }
    void start(ModulePlayer& player) override {
        // A run handed over mid-song continues the player, so counting starts where it is.
        base_ = handed_ = heard_ = player.renderedFrames();
        player_ = &player;
        web::startAudio();
        scratch_.assign(chunkFrames * 2, 0);
    }
    void stop() override {
        if (player_ != nullptr) web::stopAudio();
        player_ = nullptr;
    }
    void close() override { stop(); }
    // Heard to the last refresh boundary passed: the song position a scene reads
    // is the one sounding as the refresh it draws for began, as the recorder
    // reports it, not a moment later, so a cue on a new row falls on the same
    // refresh in both and the pictures are the same.
    std::uint64_t heardFrames() override {
        if (player_ != nullptr) {
            // Heard first, then topped up: what is queued now plays after what was heard.
            heard_ = std::max(heard_, std::min(base_ + web::audioHeard(), handed_));
            while (handed_ < heard_ + leadFrames) {
                player_->render(scratch_);
                web::queueAudio(scratch_);
                handed_ += chunkFrames;
            }
        }
        return std::max(base_, refreshEndFrame(refreshesEndedBy(heard_)));
    }

  private:
    ModulePlayer* player_ = nullptr;
    std::uint64_t base_ = 0;    // what the player had rendered at start
    std::uint64_t handed_ = 0;  // frames queued to the page, counted from the player's start
    std::uint64_t heard_ = 0;
    std::vector<std::int16_t> scratch_;
};

// Ticks at every refresh boundary the heard samples pass. Between ticks the
// wait sleeps, which hands the thread back to the page until its timer fires.
class WebClock final : public RefreshClock {
  public:
    explicit WebClock(SoundDevice& sound) : sound_(sound) {}
    void start(void (*onTick)()) override {
        onTick_ = onTick;
        // The first boundary to tick: the one at or after what has been heard, so
        // the refresh that begins with the music (or where a run is handed over)
        // is ticked at once, as the recorder's first wait is.
        const std::uint64_t heard = sound_.heardFrames();
        next_ = refreshesEndedBy(heard);
        if (refreshEndFrame(next_) < heard) ++next_;
    }
    void stop() override { onTick_ = nullptr; }
    void awaitTick(const std::atomic<std::uint16_t>& ticks) override {
        if (onTick_ == nullptr) return;
        const std::uint64_t heard = sound_.heardFrames();
        while (refreshEndFrame(next_) <= heard) {
            onTick_();
            web::refreshesTicked = next_;
            ++next_;
        }
        if (ticks.load() != 0) return;
        const std::uint64_t ahead = refreshEndFrame(next_) - heard;
        const auto ms = static_cast<int>(ahead * 1000 / sampleRate);
        web::sleepMs(std::clamp(ms, 1, 5));
    }

  private:
    SoundDevice& sound_;
    void (*onTick_)() = nullptr;
    std::uint64_t next_ = 0;
};

}  // namespace

std::unique_ptr<SoundDevice> makeAudioOutput() {
    return std::make_unique<WebAudioSound>();
}
std::unique_ptr<RefreshClock> makeAudioClock(SoundDevice& sound) {
    return std::make_unique<WebClock>(sound);
}

}  // namespace platform
