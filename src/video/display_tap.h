// The seam through which an inspector follows the display's side of a pass:
// the picture handed to the display, the flash loaded with the palette, and
// each refresh shown. With no tap set (the default) each of those operations
// costs one pointer test per call, never anything per pixel.
#pragma once

#include <cstdint>
#include <vector>

#include "video/formats.h"

namespace video {

/// Told of a pass's display steps as they happen; it may read every block and
/// palette but must change none of them.
class DisplayTap {
  public:
    virtual ~DisplayTap() = default;
    /// A finished picture has reached videoMemory (presentBuffer), or it was cleared
    /// (clearVideoMemory).
    virtual void presented() = 0;
    /// Flash::show has loaded colours inverted by level (0..64).
    virtual void flashShown(std::int16_t level) = 0;
    /// A pass has ended: the scene waits for the next refresh (showPassEnd).
    virtual void passEnded() = 0;
    /// A refresh is about to show videoMemory through loadedPalette; info as recorded.
    virtual void refreshShown(const Refresh& info) = 0;
    /// A seek's replay has reached the refresh info without showing it: its pass runs
    /// next, and the levels and palettes are those the pass before it left.
    virtual void refreshReplayed(const Refresh& info) = 0;
};

/// The tap in use, or nullptr (nothing is told).
extern DisplayTap* displayTap;

/// What a whole run shows at one refresh: the song point, the fade level and the
/// tunnels' flash (0..64 each) with which the palette of its picture was loaded.
struct RefreshLevels {
    std::uint16_t position = 0, row = 0;
    std::int16_t fade = 0;
    std::int16_t flash = 0;
};

/// The levels of every refresh of a whole run, for an inspector's curve. An inspector
/// sets `wanted`; the run's next seek that begins again from a scene's start first
/// replays the whole run with drawing off (so nothing shown or heard changes), fills
/// `levels` (index: refresh) and clears `wanted`.
struct LevelSurvey {
    bool wanted = false;
    std::vector<RefreshLevels> levels;
};
extern LevelSurvey levelSurvey;

}  // namespace video
