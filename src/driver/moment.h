// A moment of the run as a user writes it: seconds (41.3), minutes and
// seconds (0:41.30), a song position and row (8/12) or a refresh index (#2874).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace driver {

/// Refreshes in a whole run: the song is timed to 80 ms rows, 64 to a position, and the
/// run ends on the refresh that hears position 18 begin.
inline constexpr std::uint64_t wholeRunRefreshes = 6461;

/// The refresh that TEXT names, from the song's start (0), or nothing with error set to
/// what is wrong. Seconds name the refresh that begins nearest to them; a position and
/// row the first refresh in which that row sounds. Only moments within the run are taken.
std::optional<std::uint64_t> parseMoment(const std::string& text, std::string& error);

/// The first refresh in which the song's row `row` of position `position` sounds, by the
/// song's timing (no song needs to be loaded).
std::uint64_t firstRefreshOfRow(std::uint64_t position, std::uint64_t row);

/// The time at which refresh k begins, as m:ss.cc (rounded to the nearest hundredth).
std::string clockOfRefresh(std::uint64_t k);

}  // namespace driver
