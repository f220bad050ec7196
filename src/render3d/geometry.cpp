// Placeholder until the renderer's storage lands.
#include "render3d/geometry.h"

namespace render3d {
void initGeometry() {}
void freeGeometry() {}
}  // namespace render3d
