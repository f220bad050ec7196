// The fake machine's three services.
#include "support/fake_machine.h"

#include "driver/frame_clock.h"

namespace testing_support {

namespace {

// Puts three services under the test's control into platform::machine for as long as a FakeMachine
// lives. They share that machine by reference: open, start, stop and close calls go into its one
// list, which shows their order across services, and the answers come from fields the test sets.
// Waiting on the clock runs the ticks, refreshing the display raises a count, and that count is
// what quitAfterRefresh gets when the display is asked for viewer input.
class FakeDisplay final : public platform::Display {
  public:
    explicit FakeDisplay(FakeMachine& m) : m_(m) {}
    std::string open() override {
        m_.calls.push_back("display.open");
        return m_.displayOpenError;
    }
    int close() override {
        m_.calls.push_back("display.close");
        return m_.displayCloseCode;
    }
    void refresh(const video::Block&, const video::Palette&, const platform::Refresh&) override {
        ++m_.refreshes;
    }
    bool takeViewerInput() override { return m_.quitAfterRefresh(m_.refreshes); }

  private:
    FakeMachine& m_;
};

class FakeSound final : public platform::SoundDevice {
  public:
    explicit FakeSound(FakeMachine& m) : m_(m) {}
    std::string open() override {
        m_.calls.push_back("sound.open");
        return m_.soundOpenError;
    }
    void start(platform::ModulePlayer& player) override {
        m_.calls.push_back("sound.start");
        // Only the address is kept, so the player must outlive any use the test makes of it.
        m_.player = &player;
    }
    void stop() override { m_.calls.push_back("sound.stop"); }
    void close() override { m_.calls.push_back("sound.close"); }
    std::uint64_t heardFrames() override { return m_.heard; }

  private:
    FakeMachine& m_;
};

class FakeClock final : public platform::RefreshClock {
  public:
    explicit FakeClock(FakeMachine& m) : m_(m) {}
    void start(void (*onTick)()) override {
        m_.calls.push_back("clock.start");
        onTick_ = onTick;
    }
    void stop() override {
        m_.calls.push_back("clock.stop");
        // Waits after a stop fall back to calling driver::onRetrace directly.
        onTick_ = nullptr;
    }
    void awaitTick(const std::atomic<std::uint16_t>&) override {
        // The refreshes come whether or not the timer was started, so a test of
        // the clock alone never waits forever.
        ++m_.waits;
        // The ticks run inside the wait, on the caller's thread and without real time passing:
        // with ticksPerWait at 3, three ticks happen before it returns.
        for (int i = 0; i < m_.ticksPerWait; ++i)
            onTick_ != nullptr ? onTick_() : driver::onRetrace();
    }

  private:
    FakeMachine& m_;
    void (*onTick_)() = nullptr;
};

}  // namespace

struct FakeMachine::Impl {
    FakeDisplay display;
    FakeSound sound;
    FakeClock clock;
};

FakeMachine::FakeMachine()
    : impl_(new Impl{FakeDisplay(*this), FakeSound(*this), FakeClock(*this)}),
      saved_(platform::machine) {
    // saved_ took the previous services in the initializer list, before this line replaces them.
    platform::machine = {&impl_->display, &impl_->sound, &impl_->clock};
}

FakeMachine::~FakeMachine() {
    // The old services go back first, so platform::machine never points at deleted ones. Nested
    // machines have to end in reverse order for this to restore the right set.
    platform::machine = saved_;
    delete impl_;
}

}  // namespace testing_support
