// Placeholder until the atlas builder lands.
#include "effects/atlas.h"

namespace effects {
void buildTextureAtlas() {}
}  // namespace effects
