// The fast-forward services: each forwards to a discarding recorder until the
// hand-over and to the target from then on; the target's display and sound are
// opened at set-up, its player and clock started at the hand-over.
#include "platform/offline/fast_forward.h"

#include "platform/offline/recorder.h"

namespace platform {

struct FastForward::State {
    Machine target;
    Recorder unseen{std::make_unique<DiscardingSink>(), 0, false};
    bool handedOver = false;
    ModulePlayer* player = nullptr;  // started on the unseen device, continued on the target
    bool playing = false;
    void (*onTick)() = nullptr;
    std::unique_ptr<Display> display;
    std::unique_ptr<SoundDevice> sound;
    std::unique_ptr<RefreshClock> clock;

    Display& shownOn() { return handedOver ? *target.display : unseen.display(); }
    SoundDevice& heardOn() { return handedOver ? *target.sound : unseen.sound(); }
    RefreshClock& tickedBy() { return handedOver ? *target.clock : unseen.clock(); }
};

namespace {

class ForwardDisplay final : public Display {
  public:
    explicit ForwardDisplay(FastForward::State& s) : s_(s) {}
    std::string open() override {
        std::string error = s_.target.display->open();
        if (!error.empty()) return error;
        return s_.unseen.display().open();
    }
    void close() override {
        s_.unseen.display().close();
        s_.target.display->close();
    }
    void refresh(const video::Block& frame, const video::Palette& palette,
                 const RefreshInfo& info) override {
        s_.shownOn().refresh(frame, palette, info);
    }
    void passEnded(const video::Block& frame, const video::Palette& palette) override {
        if (s_.handedOver) s_.target.display->passEnded(frame, palette);
    }
    // Escape, a closed window or a signal are the target's to see, even while unseen.
    bool quitRequested() override { return s_.target.display->quitRequested(); }
    int exitCode() override { return s_.target.display->exitCode(); }

  private:
    FastForward::State& s_;
};

class ForwardSound final : public SoundDevice {
  public:
    explicit ForwardSound(FastForward::State& s) : s_(s) {}
    std::string open() override {
        std::string error = s_.target.sound->open();
        if (!error.empty()) return error;
        return s_.unseen.sound().open();
    }
    void start(ModulePlayer& player) override {
        s_.player = &player;
        s_.playing = true;
        s_.heardOn().start(player);
    }
    void stop() override {
        s_.playing = false;
        s_.heardOn().stop();
    }
    void close() override {
        s_.unseen.sound().close();
        s_.target.sound->close();
    }
    std::uint64_t heardFrames() override { return s_.heardOn().heardFrames(); }

  private:
    FastForward::State& s_;
};

class ForwardClock final : public RefreshClock {
  public:
    explicit ForwardClock(FastForward::State& s) : s_(s) {}
    void start(void (*onTick)()) override {
        s_.onTick = onTick;
        s_.tickedBy().start(onTick);
    }
    void stop() override {
        s_.onTick = nullptr;
        s_.tickedBy().stop();
    }
    void awaitTick(const std::atomic<std::uint16_t>& ticks) override {
        s_.tickedBy().awaitTick(ticks);
    }

  private:
    FastForward::State& s_;
};

}  // namespace

FastForward::FastForward(const Machine& target) : state_(std::make_unique<State>()) {
    state_->target = target;
    state_->display = std::make_unique<ForwardDisplay>(*state_);
    state_->sound = std::make_unique<ForwardSound>(*state_);
    state_->clock = std::make_unique<ForwardClock>(*state_);
}

FastForward::~FastForward() = default;

Machine FastForward::machine() {
    return {state_->display.get(), state_->sound.get(), state_->clock.get()};
}

void FastForward::handOver() {
    State& s = *state_;
    if (s.handedOver) return;
    // The unseen clock has rendered the music to the end of the last refresh shown,
    // so the target picks up at exactly that sample and that refresh boundary.
    void (*onTick)() = s.onTick;
    if (onTick != nullptr) s.unseen.clock().stop();
    if (s.playing) s.unseen.sound().stop();
    s.handedOver = true;
    if (s.playing) s.target.sound->start(*s.player);
    if (onTick != nullptr) s.target.clock->start(onTick);
}

}  // namespace platform
