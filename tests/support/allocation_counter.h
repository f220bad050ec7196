// Counts the heap allocations the program makes, so a test can show that a
// frame of the demo allocates nothing.
#pragma once

#include <cstdint>

namespace testing_support {

/// Allocations through operator new since the program started (all threads).
std::uint64_t allocationCount();

}  // namespace testing_support
