// The web page's sound device and refresh clock, on a page the test plays: the
// tick must fall on the refreshes the recorder writes, and the song position a
// scene reads must be the one at the start of its refresh, or the page's
// pictures would differ from the recorder's frames.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "data/song.h"
#include "platform/live.h"
#include "platform/module_player.h"
#include "platform/web/page.h"

// The page, played by the test: heard is what the test says the listener has
// heard since startAudio, and a sleep lets sleepFrames more of it be heard.
namespace {
std::uint64_t pageHeard = 0;
std::uint64_t pageQueued = 0;
std::uint64_t sleepFrames = 0;
int sleeps = 0;
int lastSleepMs = 0;
}  // namespace

namespace platform::web {
std::uint64_t refreshesTicked = 0;
bool pageAvailable() {
    return true;
}
void showCanvas() {}
void presentPixels(std::span<const std::uint8_t>, std::uint64_t, std::uint16_t, std::uint16_t,
                   int) {}
void runEnded() {}
bool stopAsked() {
    return false;
}
void startAudio() {
    pageHeard = pageQueued = 0;
}
void queueAudio(std::span<const std::int16_t> samples) {
    pageQueued += samples.size() / 2;
}
std::uint64_t audioHeard() {
    return pageHeard;
}
void stopAudio() {}
void sleepMs(int ms) {
    ++sleeps;
    lastSleepMs = ms;
    pageHeard += sleepFrames;
}
}  // namespace platform::web

namespace {

using platform::refreshEndFrame;

std::atomic<std::uint16_t> ticks{0};
void onTick() {
    ticks.fetch_add(1);
}

struct WebMachine : ::testing::Test {
    // The song's player, having rendered `before` frames (a run handed over mid-song).
    void startAt(std::uint64_t before) {
        ASSERT_EQ(player.load(data::songData), "");
        ASSERT_EQ(player.start(), "");
        std::vector<std::int16_t> skipped(before * 2);
        player.render(skipped);
        pageHeard = pageQueued = 0;
        sleepFrames = 0;
        sleeps = 0;
        ticks = 0;
        platform::web::refreshesTicked = 0;
        ASSERT_EQ(sound->open(), "");
        sound->start(player);
        clock->start(onTick);
    }
    // The listener hears up to frame `target`, while the device keeps the queue filled.
    void hear(std::uint64_t target) {
        while (pageHeard + 512 < target) {
            pageHeard += 512;
            sound->heardFrames();
        }
        pageHeard = target;
    }
    // One wait of the frame clock: the ticks it took.
    std::uint16_t wait() {
        clock->awaitTick(ticks);
        return ticks.exchange(0);
    }
    platform::ModulePlayer player;
    std::unique_ptr<platform::SoundDevice> sound = platform::makeAudioOutput();
    std::unique_ptr<platform::RefreshClock> clock = platform::makeAudioClock(*sound);
};

TEST_F(WebMachine, TicksTheRefreshTheMusicStartsOnAtOnceThenEachBoundaryAsItIsHeard) {
    startAt(0);
    EXPECT_EQ(wait(), 1);  // refresh 0, as the recorder's first wait
    EXPECT_EQ(platform::web::refreshesTicked, 0u);
    EXPECT_EQ(sleeps, 0);

    pageHeard = refreshEndFrame(3);
    EXPECT_EQ(wait(), 3);  // boundaries 1, 2 and 3 passed while a scene worked
    EXPECT_EQ(platform::web::refreshesTicked, 3u);

    // Nothing new heard: the wait sleeps, a few milliseconds at most, and the tick
    // comes once the sleeping has let the next boundary be heard.
    sleepFrames = 200;
    EXPECT_EQ(wait(), 0);
    EXPECT_GE(lastSleepMs, 1);
    EXPECT_LE(lastSleepMs, 5);
    std::uint16_t taken = 0;
    while (taken == 0) taken = wait();
    EXPECT_EQ(taken, 1);
    EXPECT_EQ(platform::web::refreshesTicked, 4u);
}

TEST_F(WebMachine, ReportsTheMusicHeardAtTheStartOfTheRefreshBeingShown) {
    startAt(0);
    for (std::uint64_t t : {1u, 7u, 700u}) {
        hear(refreshEndFrame(t) + 300);  // a moment into refresh t
        EXPECT_EQ(sound->heardFrames(), refreshEndFrame(t)) << "refresh " << t;
    }
}

TEST_F(WebMachine, KeepsTheMusicQueuedWellAheadOfWhatIsHeard) {
    startAt(0);
    constexpr std::uint64_t refreshFrames = 630;
    for (std::uint64_t heard = 0; heard < 44100; heard += 997) {
        pageHeard = heard;
        sound->heardFrames();
        EXPECT_GE(pageQueued, heard + 3 * refreshFrames) << "heard " << heard;
        EXPECT_EQ(player.renderedFrames(), pageQueued);  // every rendered frame is queued
    }
}

TEST_F(WebMachine, AHandOverMidSongKeepsTheRecordersRefreshes) {
    // The fast-forward stops on a refresh boundary: that refresh is ticked at once.
    startAt(refreshEndFrame(2132));
    EXPECT_EQ(sound->heardFrames(), refreshEndFrame(2132));
    EXPECT_EQ(wait(), 1);
    EXPECT_EQ(platform::web::refreshesTicked, 2132u);
    pageHeard = refreshEndFrame(2133) - refreshEndFrame(2132);
    EXPECT_EQ(wait(), 1);
    EXPECT_EQ(platform::web::refreshesTicked, 2133u);
}

}  // namespace
