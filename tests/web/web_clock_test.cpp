// The web page's sound device and refresh clock, on a page the test plays: the
// tick must fall on the refreshes the recorder writes, and the song position a
// scene reads must be the one at the start of its refresh, or the page's
// pictures would differ from the recorder's frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "data/song.h"
#include "platform/live.h"
#include "platform/machine.h"
#include "platform/module_player.h"
#include "platform/web/page.h"
#include "platform/web/sound.h"

// The page, played by the test: heard is what the test says the listener has
// heard since startAudio and taken what the output has taken from the queue (the
// listener hears it a latency later); a sleep lets sleepFrames more be heard.
namespace {
std::uint64_t pageHeard = 0;
std::uint64_t pageTaken = 0;
std::uint64_t pageQueued = 0;
std::uint64_t sleepFrames = 0;
double pageNow = 0;
int sleeps = 0;
int lastSleepMs = 0;
bool pagePaused = false;
bool viewerClicked = true;
int clickAfterSleeps = 0;         // the start card is clicked at this sleep (0: not by a sleep)
std::uint64_t queuedAtClick = 0;  // what had been queued by then
bool pageStopAsked = false;
int preparedTold = 0;
int audioStarts = 0;
bool viewerMoveWaiting = false;
std::optional<std::uint64_t> catchUpAsked;
}  // namespace

namespace platform::web {
bool pageAvailable() {
    return true;
}
void showCanvas() {}
void presentPixels(std::span<const std::uint8_t>, std::uint64_t, std::uint16_t, std::uint16_t,
                   int) {}
bool pictureDue(std::uint64_t) {
    return true;
}
void runEnded() {}
bool viewerStarted() {
    return viewerClicked;
}
void preparedAhead() {
    ++preparedTold;
}
bool stopAsked() {
    return pageStopAsked;
}
bool paused() {
    return pagePaused;
}

void startAudio(std::uint64_t) {
    pageHeard = pageTaken = pageQueued = 0;
    ++audioStarts;
}
void queueAudio(std::span<const std::int16_t> samples) {
    pageQueued += samples.size() / 2;
}
std::uint64_t audioTaken() {
    return std::max(pageTaken, pageHeard);
}
std::uint64_t audioHeard() {
    return pageHeard;
}
void stopAudio() {}
void sleepMs(int ms) {
    ++sleeps;
    lastSleepMs = ms;
    pageHeard += sleepFrames;
    pageNow += ms;
    if (sleeps == clickAfterSleeps) {
        queuedAtClick = pageQueued;
        viewerClicked = true;
    }
}
double nowMs() {
    return pageNow;
}
bool askCatchUp(std::uint64_t k) {
    if (viewerMoveWaiting) return false;
    catchUpAsked = k;
    return true;
}
}  // namespace platform::web

namespace {

using platform::refreshEndFrame;
using platform::refreshesEndedBy;
using platform::sampleRate;

std::atomic<std::uint16_t> ticks{0};
void onTick() {
    ticks.fetch_add(1);
}

constexpr std::uint64_t framesPerMs = sampleRate / 1000;

struct WebMachine : ::testing::Test {
    // The song's player, having rendered `before` frames (a run handed over mid-song).
    void startAt(std::uint64_t before, bool clicked = true) {
        ASSERT_EQ(player.load(data::songData), "");
        ASSERT_EQ(player.start(), "");
        std::vector<std::int16_t> skipped(before * 2);
        player.render(skipped);
        pageHeard = pageTaken = pageQueued = 0;
        sleepFrames = 0;
        pageNow = 0;
        sleeps = 0;
        pagePaused = false;
        viewerClicked = clicked;
        clickAfterSleeps = 0;
        queuedAtClick = 0;
        pageStopAsked = false;
        preparedTold = 0;
        audioStarts = 0;
        viewerMoveWaiting = false;
        catchUpAsked.reset();
        ticks = 0;
        ASSERT_EQ(sound->open(), "");
        sound->start(player);
        clock.start(onTick);
    }
    // One wait of the frame clock: the ticks it took.
    std::uint16_t wait() {
        clock.awaitTick(ticks);
        return ticks.exchange(0);
    }
    // Waits until the clock sleeps; the refreshes ticked, one per wait, in order.
    std::vector<std::uint64_t> drawDue() {
        std::vector<std::uint64_t> ticked;
        const int before = sleeps;
        while (sleeps == before) {
            const std::uint16_t taken = wait();
            if (taken == 0) break;
            EXPECT_EQ(taken, 1) << "after refresh " << clock.lastTicked();
            ticked.push_back(clock.lastTicked());
        }
        return ticked;
    }
    platform::ModulePlayer player;
    std::unique_ptr<platform::SoundDevice> sound = platform::makeAudioOutput();
    platform::web::WebClock clock{*sound};
};

TEST_F(WebMachine, DrawsEveryRefreshOnePerPassAndEachShortlyBeforeItsMusicIsHeard) {
    startAt(0);
    EXPECT_EQ(wait(), 1);  // refresh 0, as the recorder's first wait
    EXPECT_EQ(clock.lastTicked(), 0u);

    // The page was busy: ten refreshes were heard meanwhile. Each is drawn by a
    // pass of its own, as the recorder draws it, never two in one step.
    pageHeard = refreshEndFrame(10) + 100;
    const std::vector<std::uint64_t> ticked = drawDue();
    ASSERT_FALSE(ticked.empty());
    for (std::size_t k = 0; k < ticked.size(); ++k) EXPECT_EQ(ticked[k], k + 1);
    // Caught up, and a little ahead: the newest picture's music begins within
    // 50 ms of what is heard, so it is ready when the page shows it.
    EXPECT_GE(ticked.back(), 11u);
    EXPECT_LE(refreshEndFrame(ticked.back()), pageHeard + 50 * framesPerMs);

    // Nothing new heard: the wait sleeps a few milliseconds at most.
    EXPECT_EQ(wait(), 0);
    EXPECT_GE(lastSleepMs, 1);
    EXPECT_LE(lastSleepMs, 5);
}

TEST_F(WebMachine, ReportsTheMusicAtTheStartOfTheRefreshBeingDrawnEvenWhileCatchingUp) {
    startAt(0);
    pageHeard = refreshEndFrame(12) + 300;
    for (int pass = 0; pass < 12; ++pass) {
        ASSERT_EQ(wait(), 1);
        EXPECT_EQ(sound->heardFrames(), refreshEndFrame(clock.lastTicked())) << "pass " << pass;
    }
}

TEST_F(WebMachine, KeepsTheMusicQueuedFarAheadOfWhatTheOutputTookWhateverItsLatency) {
    // A stall of the page of 400 ms must not starve the output, and an output that
    // reports a long latency (Bluetooth: up to half a second) must not hold the queue back.
    struct Case {
        const char* name;
        std::uint64_t latencyMs;
    };
    for (const Case c : {Case{"wired", 0}, Case{"bluetooth", 250}, Case{"slowest", 500}}) {
        startAt(0);
        for (std::uint64_t taken = 0; taken < 3 * sampleRate; taken += 501) {  // < a refresh
            pageTaken = taken;
            pageHeard = taken > c.latencyMs * framesPerMs ? taken - c.latencyMs * framesPerMs : 0;
            wait();
            EXPECT_GE(pageQueued, taken + 400 * framesPerMs) << c.name << ", taken " << taken;
            EXPECT_EQ(player.renderedFrames(), pageQueued);  // every rendered frame is queued
        }
        // The clock follows what is heard, not what was taken.
        EXPECT_LE(refreshEndFrame(clock.lastTicked()), pageHeard + 50 * framesPerMs) << c.name;
        EXPECT_GE(refreshEndFrame(clock.lastTicked()) + 2 * 630, pageHeard) << c.name;
    }
}

TEST_F(WebMachine, PausedOnlyTheRefreshAStartOrASeekBeginsWithIsTicked) {
    // Paused, the sound stands still and so must the clock, however far ahead it may
    // draw while playing; but a seek while paused must still show where it went.
    startAt(refreshEndFrame(2132));
    pagePaused = true;
    EXPECT_EQ(wait(), 1);
    EXPECT_EQ(clock.lastTicked(), 2132u);
    for (int k = 0; k < 5; ++k) EXPECT_EQ(wait(), 0);
    pagePaused = false;
    EXPECT_EQ(wait(), 1);
    EXPECT_EQ(clock.lastTicked(), 2133u);
}

TEST_F(WebMachine, FarBehindTheRunIsAskedToCatchUpToTheRefreshDueWhichIsTickedNext) {
    // Three seconds behind (a long stall, a device too slow for the demo): no refresh is
    // ticked, as that would fold them into one step, but the run is asked to replay them.
    startAt(0);
    wait();
    pageHeard = 3 * sampleRate;
    EXPECT_EQ(wait(), 0);
    ASSERT_TRUE(catchUpAsked.has_value());
    EXPECT_GE(refreshEndFrame(*catchUpAsked), pageHeard);
    EXPECT_LE(refreshEndFrame(*catchUpAsked), pageHeard + 50 * framesPerMs);
    EXPECT_EQ(wait(), 1);
    EXPECT_EQ(clock.lastTicked(), *catchUpAsked);
    EXPECT_EQ(sound->heardFrames(), refreshEndFrame(*catchUpAsked));

    // While the viewer's own move waits, that move goes first: one refresh is ticked.
    startAt(0);
    wait();
    viewerMoveWaiting = true;
    pageHeard = 3 * sampleRate;
    EXPECT_EQ(wait(), 1);
    EXPECT_EQ(clock.lastTicked(), 1u);
    EXPECT_FALSE(catchUpAsked.has_value());
}

TEST_F(WebMachine, ALongCatchUpLetsThePageRunBetweenPasses) {
    startAt(0);
    wait();
    pageHeard = refreshEndFrame(12);
    int passes = 0;
    while (sleeps == 0 && passes < 30) {
        pageNow += 3;  // each pass takes 3 ms
        wait();
        ++passes;
    }
    EXPECT_EQ(sleeps, 1);
    EXPECT_EQ(lastSleepMs, 0);
    EXPECT_LE(passes, 4);
}

TEST_F(WebMachine, BeforeTheClickTheRunIsPreparedAndNothingIsTickedOrPlayed) {
    // The page shows its start card: the run waits at its first refresh, renders the
    // song's tape and does its spare-time work (saving scene starts) in slices that give
    // the page its thread back; the click starts the sound and ticks that refresh at once.
    static int workDone = 0;
    workDone = 0;
    platform::spareTimeWork = [] { return ++workDone < 3; };
    constexpr std::uint64_t taped = 300;  // refreshes the run asks to have on the tape
    player.renderAhead(refreshEndFrame(taped));
    startAt(0, false);
    clickAfterSleeps = 40;
    EXPECT_EQ(wait(), 1);
    EXPECT_EQ(sleeps, clickAfterSleeps);
    EXPECT_EQ(clock.lastTicked(), 0u);
    EXPECT_GE(player.tapeFrames(), refreshEndFrame(taped));
    EXPECT_EQ(workDone, 3);  // until the work said none was left
    EXPECT_EQ(preparedTold, 1);
    EXPECT_EQ(queuedAtClick, 0u);  // no sound output on the card
    EXPECT_EQ(audioStarts, 1);
    EXPECT_GE(pageQueued, 400 * framesPerMs);
    EXPECT_EQ(lastSleepMs, 5);  // done, it only looks for the click

    // A stop asked on the card (the page replaced the run) ends the wait: one refresh is
    // ticked so that the run sees the stop, and no sound is started.
    startAt(0, false);
    pageStopAsked = true;
    EXPECT_EQ(wait(), 1);
    EXPECT_EQ(audioStarts, 0);
    platform::spareTimeWork = nullptr;
}

TEST_F(WebMachine, AHandOverMidSongKeepsTheRecordersRefreshes) {
    // The fast-forward stops on a refresh boundary: that refresh is ticked at once.
    startAt(refreshEndFrame(2132));
    EXPECT_EQ(sound->heardFrames(), refreshEndFrame(2132));
    EXPECT_EQ(wait(), 1);
    EXPECT_EQ(clock.lastTicked(), 2132u);
    EXPECT_EQ(wait(), 1);
    EXPECT_EQ(clock.lastTicked(), 2133u);
    EXPECT_EQ(sound->heardFrames(), refreshEndFrame(2133));
}

}  // namespace
