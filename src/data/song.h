// The embedded song: a complete eight-channel ProTracker module, made at
// build time by tools/songgen from the score in tools/songgen/score/.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace data {

/// The module file's bytes, as any MOD player reads them.
extern const std::span<const std::uint8_t> songData;

}  // namespace data
