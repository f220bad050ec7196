// Sound for the live run and the refresh tick it paces. The tick follows the
// samples heard (those handed to the device, less what is still queued in
// it), so picture and music cannot drift apart however long the run.
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/live.h"
#include "platform/module_player.h"
#include "platform/sdl/quiet_stderr.h"

namespace platform {

namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr int deviceBufferFrames = 512;  // about 11.6 ms: less than one refresh of latency

class SdlSound final : public SoundDevice, public SoundControls {
  public:
    std::string open() override {
        const QuietStandardError quiet;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            return "Sound Device hardware failure (no audio device: " +
                   std::string(SDL_GetError()) + "; --no-sound runs without one)";
        }
        SDL_AudioSpec want{};
        want.freq = static_cast<int>(sampleRate);
        want.format = AUDIO_S16SYS;
        want.channels = 2;
        want.samples = deviceBufferFrames;
        want.callback = &SdlSound::callback;
        want.userdata = this;
        SDL_AudioSpec have{};
        device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (device_ == 0) {
            const std::string reason = SDL_GetError();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return "Sound Device hardware failure (no audio device: " + reason +
                   "; --no-sound runs without one)";
        }
        queuedFrames_ = have.samples;
        return "";
    }
    void start(ModulePlayer& player) override {
        // A run handed over mid-song continues the player, so counting starts where it is.
        const std::uint64_t rendered = player.renderedFrames();
        {
            std::lock_guard lock(mutex_);
            player_ = &player;
            handed_ = handedBeforeLast_ = heard_ = rendered;
            called_ = false;
            started_ = true;
        }
        if (!paused_) SDL_PauseAudioDevice(device_, 0);
    }
    void setPaused(bool paused) override {
        if (paused) heardFrames();  // what has been heard up to the pause stands still
        {
            std::lock_guard lock(mutex_);
            paused_ = paused;
            // Counting resumes from the device's next request, not from the time passed.
            called_ = false;
        }
        if (started_) SDL_PauseAudioDevice(device_, paused ? 1 : 0);
    }
    void setOutputVolume(int percent) override {
        std::lock_guard lock(mutex_);
        volume_ = std::clamp(percent, 0, fullVolume);
    }
    void stop() override {
        SDL_LockAudioDevice(device_);
        {
            std::lock_guard lock(mutex_);
            player_ = nullptr;
        }
        SDL_UnlockAudioDevice(device_);
        SDL_PauseAudioDevice(device_, 1);
        started_ = false;
    }
    void close() override {
        if (device_ == 0) return;
        SDL_CloseAudioDevice(device_);
        device_ = 0;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    std::uint64_t heardFrames() override {
        std::lock_guard lock(mutex_);
        if (!called_ || paused_) return heard_;
        // Between two callbacks the device plays on at the sample rate.
        const double since =
            std::chrono::duration<double>(SteadyClock::now() - lastCallback_).count();
        const auto played = static_cast<std::int64_t>(since * sampleRate);
        const std::int64_t estimate = static_cast<std::int64_t>(handedBeforeLast_) -
                                      static_cast<std::int64_t>(queuedFrames_) + played;
        const auto clamped = static_cast<std::uint64_t>(
            std::clamp<std::int64_t>(estimate, 0, static_cast<std::int64_t>(handedBeforeLast_)));
        heard_ = std::max(heard_, clamped);  // never runs backwards
        return heard_;
    }

  private:
    static void callback(void* self, Uint8* stream, int bytes) {
        static_cast<SdlSound*>(self)->fill(reinterpret_cast<std::int16_t*>(stream),
                                           static_cast<std::size_t>(bytes) / sizeof(std::int16_t));
    }
    void fill(std::int16_t* out, std::size_t samples) {
        std::lock_guard lock(mutex_);
        if (player_ != nullptr) {
            player_->render({out, samples});
            // The output volume scales what is played, after the song's own mix.
            if (volume_ != fullVolume) {
                for (std::size_t i = 0; i < samples; ++i)
                    out[i] = static_cast<std::int16_t>(out[i] * volume_ / fullVolume);
            }
        } else {
            std::fill(out, out + samples, 0);
        }
        handedBeforeLast_ = handed_;
        handed_ += samples / 2;
        called_ = true;
        lastCallback_ = SteadyClock::now();
    }

    SDL_AudioDeviceID device_ = 0;
    std::mutex mutex_;
    ModulePlayer* player_ = nullptr;
    std::uint64_t handed_ = 0;
    std::uint64_t handedBeforeLast_ = 0;
    std::uint64_t heard_ = 0;
    bool called_ = false;  // the device has asked for samples since start (or a resume)
    bool paused_ = false;
    bool started_ = false;  // between start() and stop(): the device may run
    int volume_ = fullVolume;
    static constexpr int fullVolume = 100;
    std::uint64_t queuedFrames_ = deviceBufferFrames;
    SteadyClock::time_point lastCallback_{};
};

// A thread that sleeps until the next refresh boundary of the heard samples
// and calls the tick there: the display-synchronised timer of this machine.
class AudioClock final : public RefreshClock {
  public:
    explicit AudioClock(SoundDevice& sound) : sound_(sound) {}
    ~AudioClock() override { stop(); }
    void start(void (*onTick)()) override {
        stop();
        running_ = true;
        // The refresh boundary to signal first: the last one heard, at once. The
        // music starts on a boundary (or is handed over on one), so the first frame
        // is that refresh's, as the recorder's first frame is.
        const std::uint64_t first = refreshesEndedBy(sound_.heardFrames());
        thread_ = std::thread([this, onTick, first] { run(onTick, first); });
    }
    void stop() override {
        {
            std::lock_guard lock(mutex_);
            running_ = false;
        }
        wake_.notify_all();
        ticked_.notify_all();
        if (thread_.joinable()) thread_.join();
    }
    void awaitTick(const std::atomic<std::uint16_t>& ticks) override {
        // Sleeps on the tick thread's condition variable: ticks are given under its
        // lock, so no tick can fall between the test and the sleep.
        std::unique_lock lock(mutex_);
        ticked_.wait(lock, [&] { return ticks.load() != 0 || !running_; });
    }

  private:
    void run(void (*onTick)(), std::uint64_t next) {
        std::unique_lock lock(mutex_);
        while (running_) {
            lock.unlock();
            const std::uint64_t heard = sound_.heardFrames();
            lock.lock();
            // Ticks are given under the lock, so a waiting awaitTick cannot miss one.
            bool ticked = false;
            while (refreshEndFrame(next) <= heard) {
                onTick();
                ++next;
                ticked = true;
            }
            if (ticked) ticked_.notify_all();
            // Asleep until the next boundary as the samples heard place it: one wake a
            // refresh while the device keeps time. Samples held back by a late callback
            // delay the tick by at most the longest sleep, one refresh.
            const std::uint64_t ahead = refreshEndFrame(next) - heard;
            auto wait = std::chrono::microseconds(ahead * 1000000 / sampleRate);
            wait = std::clamp(wait, shortestSleep, longestSleep);
            wake_.wait_for(lock, wait, [this] { return !running_; });
        }
    }

    static constexpr auto shortestSleep = std::chrono::microseconds(500);
    static constexpr auto longestSleep =
        std::chrono::microseconds(dotsPerRefresh * 1000000 / dotClockHz);  // 14,268 us
    SoundDevice& sound_;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable wake_;    // the tick thread's sleep, cut short by stop()
    std::condition_variable ticked_;  // awaitTick's sleep, ended by a tick
    bool running_ = false;
};

}  // namespace

std::unique_ptr<SoundDevice> makeAudioOutput() {
    return std::make_unique<SdlSound>();
}
std::unique_ptr<RefreshClock> makeAudioClock(SoundDevice& sound) {
    return std::make_unique<AudioClock>(sound);
}

}  // namespace platform
