// The seam through which an inspector sees each lookup render with the values
// the scene gave it for the pass. With no tap set (the default) a render costs
// one pointer test more, nothing per pixel.
#pragma once

#include <cstdint>

namespace effects {

/// Which renderer ran.
enum class LookupKind : std::uint8_t {
    twistedTunnel,   ///< drawTwistedTunnel, into videoMemory, with twistTable
    lookupToScreen,  ///< drawLookupToScreen, into videoMemory
    lookupToTarget,  ///< drawLookupToTarget, into renderTarget
};

/// One finished lookup render.
struct LookupDraw {
    LookupKind kind;
    std::uint16_t base;    ///< atlas quadrant base (0 for the twisted tunnel)
    std::uint16_t scroll;  ///< row in the high byte, column in the low (0 for the twisted tunnel)
};

/// Told of every lookup render; it may read the tables and the atlas but must change none.
class LookupTap {
  public:
    virtual ~LookupTap() = default;
    virtual void lookupDrawn(const LookupDraw& draw) = 0;
};

/// The tap in use, or nullptr (nothing is told).
extern LookupTap* lookupTap;

}  // namespace effects
