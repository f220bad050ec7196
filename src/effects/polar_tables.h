// The distance and angle tables of the tunnels and the title warp: one byte
// per screen pixel, measured from a centre near the middle of the screen.
#pragma once

namespace effects {

/// Distance table into the first 64,000 bytes of *video::workBufferA, angle
/// table into those of *video::workBufferB, for the title warp.
void buildTitleWarpTables();

/// The same two tables for the first (twisting) tunnel.
void buildFirstTunnelTables();

/// The same two tables for the second (rippled, sliding) tunnel.
void buildSecondTunnelTables();

}  // namespace effects
