// The frame clock: onRetrace counts display refreshes, waitFrame paces a
// scene's loop by them and tells it where the song is. It is also where a run
// is moved to another refresh (a seek) and where it is ended.
#pragma once

#include <atomic>
#include <cstdint>

#include "video/formats.h"

namespace video {
class DisplayTap;
}

namespace driver {

/// waitFrame makes one Refresh per refresh; a scene passes it (or the field needed) to
/// what it calls.
using video::Refresh;

/// Refreshes counted by onRetrace and not yet taken by waitFrame (mod 65536).
extern std::atomic<std::uint16_t> tickCount;

/// False while a seek replays the passes before the refresh it goes to: every pass
/// still moves the scene's state by its refresh's delta, but draws nothing. The scenes test
/// it around their drawing steps only.
extern bool drawing;

/// Adds 1 to tickCount. The refresh clock calls it once per refresh (and wakes
/// a waitFrame that is waiting for it).
void onRetrace();

/// Blocks until at least one refresh has passed since the last return, shows the
/// refresh, acts on what the viewer asked for (a stop or a seek leave the scene loops by
/// throwing RunUnwind) and returns it: delta is the refreshes counted since the last
/// return (>= 1), position and row where the song is heard, scene the one entered last.
/// While a seek replays, it returns at once with the next refresh of a whole run.
Refresh waitFrame();

/// The refreshes from the next waitFrame on are scene n's (1..6; 0: outside any scene).
void enterScene(int n);

/// The refresh the latest waitFrame returned (all zero before the first), for what
/// watches the run from outside the scene loops.
const Refresh& lastRefresh();

/// Thrown by waitFrame to leave the scene loops (a stop, or a seek that must begin
/// again from a scene's start); runDemo catches it.
struct RunUnwind {
    enum class Why { stop, seek } why;
};

/// Asks the run to go to refresh k (0 = the song's first; clamped to the run) at the
/// next waitFrame, with the picture, palette, song point and music a whole run has there.
void requestSeek(std::uint64_t k);

/// The run ends at the waitFrame that would begin refresh k (0: no such end), so the
/// last refresh shown is k - 1.
void endRunBefore(std::uint64_t k);

/// Plays scenes first..last (playScene) from refresh `from`, first's first, to the end of
/// last with drawing off on the whole run's clock, telling no display tap but `told` and no
/// mesh or lookup tap, and returns last's last refresh; the clock and the taps are left as
/// they were. The caller puts the state of first's start in place before, and the run's
/// own back after.
std::uint64_t replayScenesUnseen(int first, int last, std::uint64_t from,
                                 video::DisplayTap* told = nullptr);

/// Refreshes drawn before the one a seek goes to: the picture of a refresh is
/// complete once this many passes before it have drawn (the greetings scene draws
/// its object a refresh ahead, and the second tunnel's last pass draws nothing).
inline constexpr std::uint64_t passesDrawnBeforeSeek = 4;

}  // namespace driver
