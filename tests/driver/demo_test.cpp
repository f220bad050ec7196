// Set-up and shutdown reach the machine in their fixed order; a service that
// cannot be opened ends the run, not the process; a block that cannot be
// allocated ends the run with the runtime's error 203.
#include "driver/demo.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/fake_machine.h"
#include "video/screen.h"

namespace {

// Drives set-up, shutdown and whole runs of the demo against a FakeMachine, which lists the
// service calls by name and can be told to refuse an open, to quit after a given refresh or to
// return a code on closing. Each test creates its machine before calling the driver. The work
// buffers and palettes are globals that outlive a test, so the tests that call setupDemo and
// shutdownDemo directly release workBufferB themselves and null the pointer.
TEST(Demo, SetUpAndShutdownUseTheMachineInOrder) {
    testing_support::FakeMachine machine;
    driver::setupDemo();
    driver::shutdownDemo();
    // Shutdown mirrors set-up: the clock starts last and stops first, and the display is open
    // around everything else.
    const std::vector<std::string> expected = {"display.open", "sound.open",   "sound.start",
                                               "clock.start",  "clock.stop",   "sound.stop",
                                               "sound.close",  "display.close"};
    EXPECT_EQ(machine.calls, expected);
    video::releaseBlock(video::workBufferB);
    video::workBufferB = nullptr;
}

TEST(Demo, SetUpClearsBothWorkingPalettes) {
    testing_support::FakeMachine machine;
    // Filled with a nonzero value first, since palettes that were already clear would pass even if
    // set-up never touched them.
    video::workPalette.fill(9);
    video::auxPalette.fill(9);
    driver::setupDemo();
    EXPECT_EQ(video::workPalette, video::Palette{});
    EXPECT_EQ(video::auxPalette, video::Palette{});
    driver::shutdownDemo();
    video::releaseBlock(video::workBufferB);
    video::workBufferB = nullptr;
}

TEST(Demo, AServiceThatFailsToOpenEndsTheRunWithItsLineAndCodeAndAnotherRunMayFollow) {
    struct Case {
        const char* displayError;
        const char* soundError;
        const char* line;
        std::vector<std::string> calls;  // what was opened is closed, and nothing else
    };
    const Case cases[] = {
        {"",
         "Sound Device hardware failure",
         "vorla: MIDAS Error: Sound Device hardware failure\n",
         {"display.open", "sound.open", "display.close"}},
        {"no display to open", "", "vorla: no display to open\n", {"display.open"}},
    };
    for (const Case& c : cases) {
        testing_support::FakeMachine machine;
        machine.displayOpenError = c.displayError;
        machine.soundOpenError = c.soundError;
        testing::internal::CaptureStderr();
        const int code = driver::runDemo();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.line);
        EXPECT_EQ(code, 1) << c.line;
        EXPECT_EQ(machine.calls, c.calls) << c.line;
        EXPECT_EQ(machine.refreshes, 0) << c.line;

        // The same machine, its errors lifted, must now complete a run, which shows that the
        // failed one left nothing behind that blocks the next. The refresh count was still 0, so
        // the 3 expected below comes from this run alone.
        machine.displayOpenError.clear();
        machine.soundOpenError.clear();
        machine.calls.clear();
        machine.quitAfterRefresh = [](int shown) { return shown == 3; };
        EXPECT_EQ(driver::runDemo(), 0) << "the next run after: " << c.line;
        EXPECT_EQ(machine.refreshes, 3) << c.line;
        EXPECT_EQ(machine.calls.back(), "display.close") << c.line;
    }
}

TEST(Demo, TheRunEndsWithTheExitCodeTheDisplayGivesAsItCloses) {
    // A recording learns whether its files are complete only while closing them.
    for (const int closeCode : {0, 1}) {
        testing_support::FakeMachine machine;
        machine.displayCloseCode = closeCode;
        machine.quitAfterRefresh = [](int shown) { return shown == 2; };
        // Both codes are tried, so a run that returned a fixed value instead of the display's own
        // would fail one of the two passes.
        EXPECT_EQ(driver::runDemo(), closeCode);
        EXPECT_EQ(machine.calls.back(), "display.close");
    }
}

TEST(Demo, AFailedBlockAllocationEndsTheRunWithRuntimeError203) {
    testing_support::FakeMachine machine;
    video::failBlockAllocationsAfter(2);  // the third block, workBufferB, fails
    testing::internal::CaptureStderr();
    const int code = driver::runDemo();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "vorla: Runtime error 203 at allocateBlock\n");
    // The process code is the runtime error's number, unlike the 1 that a service gives when it
    // fails to open.
    EXPECT_EQ(code, 203);
    // The blocks are allocated before any service is opened, so there is no display or sound to
    // close on this path.
    EXPECT_EQ(machine.calls, std::vector<std::string>{}) << "nothing was opened yet";
    // The countdown belongs to the allocator, not to the fake machine, so it would carry over into
    // later tests if it were not reset here.
    video::failBlockAllocationsAfter(-1);
}

}  // namespace
