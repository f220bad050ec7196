// The pose of the object in the three 3D scenes: its angles and its offset
// from the viewer, one set shared by the greetings, twin-object and final scenes.
#pragma once

#include <cstdint>

namespace scenes {

/// Turn about x in 1/1024 turn (the renderer masks with 1023); set by each 3D scene.
extern std::int16_t poseAngleX;
/// Turn about y in 1/1024 turn, a 16-bit counter that wraps; set by each 3D scene.
extern std::int16_t poseAngleY;
/// Turn about z (the rocking) in 1/1024 turn; set by each 3D scene.
extern std::int16_t poseAngleZ;
/// Offset of the object from the projection axis, object units; 0 in every scene.
extern std::int16_t poseOffsetX;
extern std::int16_t poseOffsetY;
/// Distance of the object's centre from the viewer, object units.
extern std::int16_t poseOffsetZ;

}  // namespace scenes
