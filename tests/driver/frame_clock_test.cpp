// The frame clock's counting rules, with a refresh tick that the test controls.
#include "driver/frame_clock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/demo.h"
#include "support/fake_machine.h"

namespace {

using testing_support::FakeMachine;

// The tick counter is a global that outlives each test, so it is zeroed on both sides of every
// test, while gtest builds a new fixture, and with it a new fake machine, each time.
class FrameClock : public ::testing::Test {
  protected:
    void SetUp() override { driver::tickCount = 0; }
    void TearDown() override { driver::tickCount = 0; }
    FakeMachine machine;
};

TEST_F(FrameClock, RefreshesThatPassedBeforeTheCallBecomeOneFrameDelta) {
    for (int i = 0; i < 3; ++i) driver::onRetrace();
    // Three ticks are pending, so the call returns 3 at once and takes them all off the counter.
    EXPECT_EQ(driver::waitFrame().delta, 3);
    EXPECT_EQ(driver::tickCount.load(), 0);
    EXPECT_EQ(machine.waits, 0) << "refreshes were already counted, so nothing to wait for";
}

TEST_F(FrameClock, ACallRightAfterAnotherWaitsForTheNextRefreshAndNeverReturnsZero) {
    driver::onRetrace();
    driver::waitFrame();
    // The first call used up the only tick, so this one finds zero and has to wait; that makes the
    // single wait counted below.
    EXPECT_EQ(driver::waitFrame().delta, 1);
    EXPECT_EQ(machine.waits, 1);
}

TEST_F(FrameClock, RefreshesDuringSetUpWorkAccumulate) {
    machine.ticksPerWait = 5;  // as if the scene spent five refreshes building tables
    EXPECT_EQ(driver::waitFrame().delta, 5);
}

TEST_F(FrameClock, EveryWaitShowsExactlyOneRefresh) {
    driver::onRetrace();
    driver::waitFrame();
    driver::waitFrame();
    // The first call had a tick pending and the second had none, yet each shows one refresh.
    EXPECT_EQ(machine.refreshes, 2);
}

TEST_F(FrameClock, TheCounterWrapsModulo65536) {
    driver::tickCount = 65535;
    driver::onRetrace();
    EXPECT_EQ(driver::tickCount.load(), 0);
}

TEST_F(FrameClock, AStopRequestLeavesTheScenesAndStopsTheServicesInOrderWithoutExiting) {
    machine.quitAfterRefresh = [](int shown) { return shown == 1; };
    EXPECT_EQ(driver::runDemo(), 0);
    std::vector<std::string> stops;
    for (const std::string& c : machine.calls) {
        // Only stops and closes are kept, so other logged calls may come between them without
        // failing the order check.
        if (c.find(".stop") != std::string::npos || c.find(".close") != std::string::npos)
            stops.push_back(c);
    }
    EXPECT_EQ(stops, (std::vector<std::string>{"clock.stop", "sound.stop", "sound.close",
                                               "display.close"}));
    EXPECT_EQ(machine.refreshes, 1) << "nothing is shown after the stop";
}

}  // namespace
