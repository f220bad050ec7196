// Starting the run at a later scene: everything before it runs unseen and
// unheard on the recorder's virtual clock, so that every palette, block and
// table is exactly as a full run leaves it; then the real services take over
// from the same refresh, with the same module player.
#pragma once

#include <memory>

#include "platform/machine.h"

namespace platform {

class FastForward {
  public:
    /// target: the services the run is seen and heard on after handOver().
    explicit FastForward(const Machine& target);
    ~FastForward();
    FastForward(const FastForward&) = delete;
    FastForward& operator=(const FastForward&) = delete;

    /// The services to install as platform::machine for the whole run. Until handOver()
    /// they open the target's display and sound at once (so errors come before any
    /// work, and a window appears) but draw, sound and tick on a virtual clock.
    Machine machine();

    /// From the next refresh on, frames go to the target display, the player sounds
    /// on the target device from the sample it has reached, and the target clock ticks.
    void handOver();

    struct State;

  private:
    std::unique_ptr<State> state_;
};

}  // namespace platform
