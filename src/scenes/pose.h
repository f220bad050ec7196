// The pose of the object in the three 3D scenes: its angles and its offset
// from the viewer, one set shared by the greetings, twin-object and final scenes.
#pragma once

#include "render3d/geometry.h"

namespace scenes {

/// Set by each 3D scene on entry. angleX and angleZ (the rocking) in 1/1024 turn, the
/// renderer masks them; angleY a 16-bit counter that wraps; dx and dy 0 in every
/// scene; dz the distance of the object's centre from the viewer, object units.
extern render3d::Pose pose;

}  // namespace scenes
