// All of the demo's mutable state, listed in one place: what a run changes as
// it goes, so that it can be put back as it was when the process started (for
// a second run) or as it was when a scene began (for a seek).
#pragma once

#include <cstdint>
#include <vector>

namespace driver {

/// What a snapshot holds: the listed state, which is all a scene reads of what ran before
/// it; or that and what the scene being played keeps besides (the geometry it built and
/// moves), for a scene replayed in the middle of another.
enum class StateExtent { run, runAndScene };

/// The state's bytes at one moment.
struct StateSnapshot {
    std::vector<std::uint8_t> bytes;
    std::uint64_t refresh = 0;  ///< the refresh index when it was taken
    StateExtent extent = StateExtent::run;
};

/// Copies every piece of state of the extent (the work blocks' contents included, where
/// they are allocated) into snapshot, reusing its storage.
void saveRunState(StateSnapshot& snapshot, StateExtent extent = StateExtent::run);

/// Puts back what saveRunState copied; the work blocks must be the same ones.
void restoreRunState(const StateSnapshot& snapshot);

/// Bytes a snapshot of the listed state holds, for the README's figures and the benchmark.
std::size_t runStateBytes();

}  // namespace driver
