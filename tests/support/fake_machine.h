// A machine the tests control: the refresh tick comes when the test says, the
// display and sound device only log what was asked of them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/machine.h"

namespace testing_support {

class FakeMachine {
  public:
    FakeMachine();
    ~FakeMachine();

    /// Everything the demo asked of the three services, in order ("display.open", ...).
    std::vector<std::string> calls;
    /// Refreshes that pass each time the demo waits for one (at least 1).
    int ticksPerWait = 1;
    /// Called at every refresh shown, with the number of refreshes shown so far.
    std::function<bool(int)> quitAfterRefresh = [](int) { return false; };
    int refreshes = 0;
    int waits = 0;
    /// What the display and the sound device say when opened: "" for success, else why not.
    std::string displayOpenError;
    std::string soundOpenError;
    /// The exit code the display gives as it closes (a recording whose files failed: 1).
    int displayCloseCode = 0;
    /// What the sound device says has been heard, in sample frames.
    std::uint64_t heard = 0;
    /// The player the demo started on the sound device (it renders only when the test says).
    platform::ModulePlayer* player = nullptr;

  private:
    struct Impl;
    Impl* impl_;
    platform::Machine saved_;
};

}  // namespace testing_support
