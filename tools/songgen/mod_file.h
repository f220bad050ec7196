// Writes a Song and its rendered samples as the bytes of a ProTracker MOD
// file with eight channels ("8CHN").
#pragma once

#include <cstdint>
#include <vector>

#include "song.h"

namespace songgen {

/// The module bytes: title, 31 sample records (samples[i] fills the record of
/// song.instruments[i]; records without an instrument stay empty), order
/// list, "8CHN", patterns 0..N-1 and the sample data in record order.
/// Throws std::runtime_error if a sample is too long for its record.
std::vector<std::uint8_t> writeModule(const Song& song, const std::vector<Sample>& samples);

}  // namespace songgen
