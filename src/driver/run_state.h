// All of the demo's mutable state, listed in one place: what a run changes as
// it goes, so that it can be put back as it was when the process started (for
// a second run) or as it was when a scene began (for a seek).
#pragma once

#include <cstdint>
#include <vector>

namespace driver {

/// The state's bytes at one moment.
struct StateSnapshot {
    std::vector<std::uint8_t> bytes;
    std::uint64_t refresh = 0;  ///< the refresh index when it was taken
};

/// Copies every listed piece of state (the work blocks' contents included, where they
/// are allocated) into snapshot.
void saveRunState(StateSnapshot& snapshot);

/// Puts back what saveRunState copied; the work blocks must be the same ones.
void restoreRunState(const StateSnapshot& snapshot);

/// Bytes a snapshot holds, for the README's figures and the benchmark.
std::size_t runStateBytes();

}  // namespace driver
