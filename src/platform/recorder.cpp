// The recorder's virtual clock. Refresh n (from 0)
// spans sample frames [refreshEndFrame(n), refreshEndFrame(n + 1)): its
// picture is taken when the driver waits for it, and the position and row
// reported are those sounding as it begins.
#include "platform/recorder.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/module_player.h"
#include "platform/stop_signals.h"

namespace platform {

struct Recorder::State {
    std::unique_ptr<FrameSink> sink;
    std::uint64_t expectedFrames;
    bool progress;
    std::string label;
    bool open = false;
    bool stopped = false;  // a stop was asked for before the run's end
    ModulePlayer* player = nullptr;
    void (*onTick)() = nullptr;
    std::uint64_t ticks = 0;         // refreshes begun, counted from the song's start
    std::uint64_t firstRefresh = 0;  // the refresh the recording begins at
    std::uint64_t frames = 0;        // refreshes handed to the sink
    std::uint64_t rendered = 0;      // sample frames rendered, counted from the song's start
    std::chrono::steady_clock::time_point started{};
    std::vector<std::int16_t> scratch;
    std::unique_ptr<Display> display;
    std::unique_ptr<SoundDevice> sound;
    std::unique_ptr<RefreshClock> clock;

    // Renders (or, with no music playing, writes silence) up to sample frame `end`.
    void renderTo(std::uint64_t end) {
        if (end <= rendered) return;
        scratch.assign(static_cast<std::size_t>(end - rendered) * 2, 0);
        if (player != nullptr) player->render(scratch);
        sink->audio(scratch);
        rendered = end;
    }

    void drawProgress(bool last) {
        if (!progress) return;
        if (frames == 1) started = std::chrono::steady_clock::now();
        if (!last && frames % progressEvery != 0) return;
        const std::uint64_t expected =
            expectedFrames > firstRefresh ? expectedFrames - firstRefresh : 0;
        const std::uint64_t total = expected > frames ? expected : frames;
        const int filled = static_cast<int>(frames * progressWidth / (total ? total : 1));
        // Speed: seconds of the run recorded per second of wall time.
        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        const double shown = static_cast<double>(frames) * dotsPerRefresh / dotClockHz;
        std::fprintf(stderr, "\r%s [%-*.*s] %3d%%  frame %llu  %5.1fx real time", label.c_str(),
                     progressWidth, filled, "########################################",
                     static_cast<int>(frames * 100 / (total ? total : 1)),
                     static_cast<unsigned long long>(frames), wall > 0 ? shown / wall : 0.0);
        if (last) std::fputc('\n', stderr);
        std::fflush(stderr);
    }

    static constexpr int progressWidth = 40;            // characters of the bar
    static constexpr std::uint64_t progressEvery = 35;  // refreshes between redraws: twice a second
};

namespace {

class RecorderDisplay final : public Display {
  public:
    explicit RecorderDisplay(Recorder::State& s) : s_(s) {}
    std::string open() override {
        installStopSignals();
        if (s_.open) return "";
        std::string error = s_.sink->begin();
        s_.open = error.empty();
        return error;
    }
    void close() override {
        if (!s_.open) return;
        s_.open = false;
        s_.renderTo(refreshEndFrame(s_.firstRefresh + s_.frames));
        s_.drawProgress(true);
        s_.sink->finish(!s_.stopped);
        if (!s_.sink->error().empty()) {
            std::fprintf(stderr, "vorla: %s\n", s_.sink->error().c_str());
        } else if (s_.stopped) {
            std::fprintf(stderr, "vorla: stopped after %llu frames\n",
                         static_cast<unsigned long long>(s_.frames));
        }
    }
    void refresh(const video::Block& frame, const video::Palette& palette,
                 const RefreshInfo& info) override {
        s_.sink->frame(s_.frames, frame, palette, info);
        ++s_.frames;
        s_.drawProgress(false);
    }
    bool quitRequested() override {
        if (stopSignalled() || !s_.sink->error().empty()) s_.stopped = true;
        return s_.stopped;
    }
    int exitCode() override { return s_.stopped || !s_.sink->error().empty() ? 1 : 0; }

  private:
    Recorder::State& s_;
};

class RecorderSound final : public SoundDevice {
  public:
    explicit RecorderSound(Recorder::State& s) : s_(s) {}
    std::string open() override { return ""; }
    void start(ModulePlayer& player) override {
        s_.player = &player;
        // Handed over mid-song: the recording begins at the refresh the player has reached.
        const std::uint64_t done = player.renderedFrames();
        if (done > s_.rendered) {
            s_.ticks = s_.firstRefresh = refreshesEndedBy(done);
            s_.rendered = done;
        }
    }
    void stop() override {
        // What was heard up to now keeps its music; the rest of the file is silence.
        s_.renderTo(refreshEndFrame(s_.ticks));
        s_.player = nullptr;
    }
    void close() override {}
    std::uint64_t heardFrames() override {
        return refreshEndFrame(s_.ticks > 0 ? s_.ticks - 1 : 0);
    }

  private:
    Recorder::State& s_;
};

class RecorderClock final : public RefreshClock {
  public:
    explicit RecorderClock(Recorder::State& s) : s_(s) {}
    void start(void (*onTick)()) override { s_.onTick = onTick; }
    void stop() override { s_.onTick = nullptr; }
    void awaitTick(const std::atomic<std::uint16_t>&) override {
        // Virtual time: the wait itself is the next refresh. Its music is
        // rendered now, so the file holds exactly what was heard while it showed.
        ++s_.ticks;
        s_.renderTo(refreshEndFrame(s_.ticks));
        if (s_.onTick != nullptr) s_.onTick();
    }

  private:
    Recorder::State& s_;
};

}  // namespace

Recorder::Recorder(std::unique_ptr<FrameSink> sink, std::uint64_t expectedFrames, bool progress,
                   std::string label)
    : state_(std::make_unique<State>()) {
    state_->sink = std::move(sink);
    state_->expectedFrames = expectedFrames;
    state_->progress = progress;
    state_->label = std::move(label);
    // A refresh's music is 629 or 630 sample frames; a second of room means the
    // scratch buffer is never reallocated while scenes run.
    state_->scratch.reserve(2 * sampleRate);
    state_->display = std::make_unique<RecorderDisplay>(*state_);
    state_->sound = std::make_unique<RecorderSound>(*state_);
    state_->clock = std::make_unique<RecorderClock>(*state_);
}

Recorder::~Recorder() = default;
Display& Recorder::display() {
    return *state_->display;
}
SoundDevice& Recorder::sound() {
    return *state_->sound;
}
RefreshClock& Recorder::clock() {
    return *state_->clock;
}
std::uint64_t Recorder::frames() const {
    return state_->frames;
}

}  // namespace platform
