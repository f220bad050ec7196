// Storage of the shared 3D pose.
#include "scenes/pose.h"

namespace scenes {

render3d::Pose pose;

}  // namespace scenes
