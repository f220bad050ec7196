// What recording the demo costs, scene by scene: how a recording made in
// segments is cut so that they all end at about the same time.
#pragma once

#include <array>
#include <cstdint>

#include "driver/scene_table.h"

namespace driver {

/// A scene's first refresh in a whole run and the processor time recording one of its
/// refreshes takes (drawn and encoded as a PNG), in ms: measured, and relative to each
/// other what matters, since a machine's speed moves them all alike.
struct SceneRecordingCost {
    std::uint64_t firstRefresh;
    double msPerRefresh;
};

/// The first refresh of scene n (1..6) in a whole run, by the song's timing.
std::uint64_t firstRefreshOfScene(int n);

/// The six scenes' costs in order.
std::array<SceneRecordingCost, sceneCount> sceneRecordingCosts();

/// What a segment waits, in ms, for every refresh from the song's start to its end: the
/// song's tape rendered up to there (up to its start by the first process, as it makes
/// the segments; its own span's by itself).
inline constexpr double msPerRefreshBeforeSegmentEnd = 0.029;

}  // namespace driver
