// Storage of the shared 3D pose.
#include "scenes/pose.h"

namespace scenes {

std::int16_t poseAngleX = 0;
std::int16_t poseAngleY = 0;
std::int16_t poseAngleZ = 0;
std::int16_t poseOffsetX = 0;
std::int16_t poseOffsetY = 0;
std::int16_t poseOffsetZ = 0;

}  // namespace scenes
