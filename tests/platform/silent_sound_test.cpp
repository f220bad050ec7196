// The sound device of a run without sound: heard samples follow a steady
// clock, stand still while paused and resume where they stopped.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "data/song.h"
#include "platform/live.h"
#include "platform/module_player.h"

namespace {

TEST(SilentSound, APauseHoldsTheSamplesHeardAndTheTimePausedIsNeverHeard) {
    platform::ModulePlayer player;
    ASSERT_EQ(player.load(data::songData), "");
    ASSERT_EQ(player.start(), "");
    auto sound = platform::makeSilentSound();
    auto* controls = dynamic_cast<platform::SoundControls*>(sound.get());
    ASSERT_NE(controls, nullptr);
    sound->start(player);
    const auto waitUntilMoved = [&](std::uint64_t from) {
        while (sound->heardFrames() == from)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    waitUntilMoved(0);
    controls->setPaused(true);
    const std::uint64_t atPause = sound->heardFrames();
    const auto pausedAt = std::chrono::steady_clock::now();
    // A pause of a tenth of a second, longer than anything the clock could round away.
    while (std::chrono::steady_clock::now() - pausedAt < std::chrono::milliseconds(100))
        EXPECT_EQ(sound->heardFrames(), atPause);
    const auto resumedAt = std::chrono::steady_clock::now();
    controls->setPaused(false);
    waitUntilMoved(atPause);
    const std::uint64_t after = sound->heardFrames();
    const double sinceResume =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - resumedAt).count();
    // One sample frame either way for the rounding of each reading.
    EXPECT_LE(after - atPause, static_cast<std::uint64_t>(sinceResume * platform::sampleRate) + 2)
        << "the paused time is not counted as heard";
    sound->stop();
}

}  // namespace
