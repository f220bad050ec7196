// Set-up and shutdown reach the machine in their fixed order; a block that
// cannot be allocated ends the run with the runtime's error 203.
#include "driver/demo.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/fake_machine.h"
#include "video/screen.h"

namespace {

TEST(Demo, SetUpAndShutdownUseTheMachineInOrder) {
    testing_support::FakeMachine machine;
    driver::setupDemo();
    driver::shutdownDemo();
    const std::vector<std::string> expected = {"display.open", "sound.open",   "sound.start",
                                               "clock.start",  "clock.stop",   "sound.stop",
                                               "sound.close",  "display.close"};
    EXPECT_EQ(machine.calls, expected);
    video::releaseBlock(video::workBufferB);
    video::workBufferB = nullptr;
}

TEST(Demo, SetUpClearsBothWorkingPalettes) {
    testing_support::FakeMachine machine;
    video::workPalette.fill(9);
    video::auxPalette.fill(9);
    driver::setupDemo();
    EXPECT_EQ(video::workPalette, video::Palette{});
    EXPECT_EQ(video::auxPalette, video::Palette{});
    driver::shutdownDemo();
    video::releaseBlock(video::workBufferB);
    video::workBufferB = nullptr;
}

TEST(DemoDeathTest, AFailedBlockAllocationEndsWithRuntimeError203) {
    EXPECT_EXIT(
        {
            testing_support::FakeMachine machine;
            video::failBlockAllocationsAfter(2);  // the third block, workBufferB, fails
            driver::setupDemo();
        },
        ::testing::ExitedWithCode(203), "^vorla: Runtime error 203");
}

}  // namespace
