// The live refresh tick, driven by a sound device the test controls: ticks
// come exactly at the refresh boundaries of the samples heard, stop while the
// sound stalls, and catch up on the same grid when it resumes. Nothing here
// waits on time: the test waits for the clock to have looked at the device.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "platform/live.h"

namespace {

std::atomic<std::uint16_t> ticks{0};
void onTick() {
    ticks.fetch_add(1);
}

// A sound device whose heard samples the test sets, counting how often it is asked.
class ControlledSound final : public platform::SoundDevice {
  public:
    std::string open() override { return ""; }
    void start(platform::ModulePlayer&) override {}
    void stop() override {}
    void close() override {}
    std::uint64_t heardFrames() override {
        std::lock_guard lock(mutex_);
        ++asked_;
        asking_.notify_all();
        return heard_;
    }
    void setHeard(std::uint64_t frames) {
        std::lock_guard lock(mutex_);
        heard_ = frames;
    }
    // Returns once the clock has asked twice more: by then it has acted on the last value set.
    void awaitLooks() {
        std::unique_lock lock(mutex_);
        const std::uint64_t until = asked_ + 2;
        asking_.wait(lock, [&] { return asked_ >= until; });
    }

  private:
    std::mutex mutex_;
    std::condition_variable asking_;
    std::uint64_t heard_ = 0;
    std::uint64_t asked_ = 0;
};

class AudioClock : public ::testing::Test {
  protected:
    void SetUp() override { ticks = 0; }
    void TearDown() override { clock->stop(); }
    ControlledSound sound;
    std::unique_ptr<platform::RefreshClock> clock = platform::makeAudioClock(sound);
};

TEST_F(AudioClock, TicksAtEachRefreshBoundaryOfTheSamplesHeardAndNoneWhileTheSoundStalls) {
    clock->start(onTick);
    struct Step {
        std::uint64_t heard;  // sample frames heard so far
        int ticks;            // refresh boundaries reached by then, the first included
    };
    // The music starts on refresh 0's boundary, which ticks at once.
    const Step steps[] = {
        {0, 1},
        {platform::refreshEndFrame(1) - 1, 1},
        {platform::refreshEndFrame(1), 2},
        {platform::refreshEndFrame(3) + 5, 4},
        {platform::refreshEndFrame(3) + 5, 4},    // a stall: the same samples, no tick
        {platform::refreshEndFrame(70) - 1, 70},  // a resume after a long stall catches up
        {platform::refreshEndFrame(70), 71},
    };
    for (const Step& s : steps) {
        sound.setHeard(s.heard);
        sound.awaitLooks();
        EXPECT_EQ(ticks.load(), s.ticks) << s.heard << " frames heard";
    }
}

TEST_F(AudioClock, AStartMidSongKeepsTheRefreshGridOfTheSamplesAlreadyHeard) {
    // Handed over at refresh 100's boundary (and a few samples): that refresh ticks at
    // once, as the recorder would show it next, and the one after at its own boundary.
    sound.setHeard(platform::refreshEndFrame(100) + 7);
    clock->start(onTick);
    sound.awaitLooks();
    EXPECT_EQ(ticks.load(), 1) << "the refresh being heard, not those before it";
    sound.setHeard(platform::refreshEndFrame(101) - 1);
    sound.awaitLooks();
    EXPECT_EQ(ticks.load(), 1);
    sound.setHeard(platform::refreshEndFrame(101));
    sound.awaitLooks();
    EXPECT_EQ(ticks.load(), 2);
}

TEST_F(AudioClock, AWaitForATickEndsWhenOneComesOrTheClockStops) {
    clock->start(onTick);
    sound.setHeard(platform::refreshEndFrame(2));
    while (ticks.load() == 0) clock->awaitTick(ticks);
    EXPECT_GE(ticks.load(), 1);
    ticks = 0;
    clock->stop();
    clock->awaitTick(ticks);  // returns at once: nothing will tick any more
    EXPECT_EQ(ticks.load(), 0);
}

}  // namespace
