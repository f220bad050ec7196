// Placeholder until the table builders land.
#include "effects/polar_tables.h"

namespace effects {
void buildTitleWarpTables() {}
void buildFirstTunnelTables() {}
void buildSecondTunnelTables() {}
}  // namespace effects
