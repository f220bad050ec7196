// The polar table builders: per pixel an arctangent, a square root and a few
// sines, evaluated in double precision once per scene so no frame needs them.
#include "effects/polar_tables.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>

#include "common/int_rules.h"
#include "video/screen.h"

namespace effects {

namespace {

constexpr int centreRow = 100;                  // row = y - 100, from -100 to 99
constexpr int firstTunnelCentreColumn = 160;    // col = x - 160, from -160 to 159
constexpr int rippleCentreColumn = 159;         // col = x - 159, from -159 to 160
constexpr double oneWrapPerTurn = 41.0;         // angle scale: about 257.6 units per turn
constexpr double twoWrapsPerTurn = 82.0;        // angle scale: about 515.2 units per turn
constexpr std::int32_t centreColumnLeft = 128;  // first tunnel: the centre column's angle
constexpr std::int32_t centreColumnUp = 192;    // ripple tables: centre column above the centre
constexpr std::int32_t centreColumnDown = 64;   // ripple tables: centre column at and below it

constexpr std::uint32_t tunnelNear = 70;      // first tunnel: distance entry at the centre
constexpr std::uint32_t radiusPercent = 100;  // first tunnel: distance = 100 * radius / 111
constexpr std::uint32_t radiusPerDistance = 111;

constexpr double rippleHalfPeriod = 32.0;  // sin(pi * r / 32): ripples 64 radius units apart
constexpr double secondTunnelRipple = 40.0;
constexpr double titleRipple = 32.0;
constexpr std::uint8_t angleHalving = 2;  // ripple tables keep the angle byte halved: 0..127
constexpr double titleJitter = 8.0;       // the warp's +-7 units of jitter on both axes

struct Entries {
    std::uint8_t distance;
    std::uint8_t angle;
};

// Largest k with k*k <= n; exact for every n the tables meet (at most 356,000,000).
std::uint32_t isqrt(std::uint32_t n) {
    auto k = static_cast<std::uint32_t>(std::sqrt(static_cast<double>(n)));
    while (k * k > n) --k;
    while ((k + 1) * (k + 1) <= n) ++k;
    return k;
}

// Angle of (col, row) off the centre column, before the byte wrap: 0 to the right,
// growing clockwise on screen because rows grow downwards. Ties round to even.
std::int32_t polarAngle(int col, int row, double scale) {
    double a = std::atan(static_cast<double>(row) / static_cast<double>(col));
    if (col < 0) a -= std::numbers::pi;
    return static_cast<std::int32_t>(std::nearbyint(a * scale));
}

std::int32_t rippleAngle(int col, int row) {
    if (col == 0) return row < 0 ? centreColumnUp : centreColumnDown;
    return polarAngle(col, row, oneWrapPerTurn);
}

// trunc(amplitude * sin(pi * r / 32)); at multiples of 16 the sine is exact or
// within rounding of 0, so the cut gives +-amplitude or 0 there.
std::int32_t ripple(std::uint32_t r, double amplitude) {
    return static_cast<std::int32_t>(amplitude * std::sin(std::numbers::pi * r / rippleHalfPeriod));
}

// The integer coordinate itself taken as radians: an irregular jitter, not a wave.
std::int32_t jitter(int coordinate) {
    return static_cast<std::int32_t>(titleJitter * std::sin(static_cast<double>(coordinate)));
}

std::uint32_t squaredRadius(int col, int row) {
    return static_cast<std::uint32_t>(col * col + row * row);
}

template <typename EntriesOf>
void buildTables(int centreColumn, EntriesOf entriesOf) {
    video::Block& distance = *video::workBufferA;
    video::Block& angle = *video::workBufferB;
    std::size_t i = 0;
    for (int y = 0; y < video::screenHeight; ++y) {
        for (int x = 0; x < video::screenWidth; ++x, ++i) {
            const Entries e = entriesOf(x - centreColumn, y - centreRow);
            distance[i] = e.distance;
            angle[i] = e.angle;
        }
    }
}

}  // namespace

void buildTitleWarpTables() {
    buildTables(rippleCentreColumn, [](int col, int row) {
        const std::uint32_t r = isqrt(squaredRadius(col, row));
        // faithful: just above the centre the sum falls below 0 and wraps to 254.
        const std::int32_t d = static_cast<std::int32_t>(r) + ripple(r, titleRipple) + jitter(row);
        const std::int32_t a = rippleAngle(col, row) + jitter(col);
        return Entries{common::wrap8(d),
                       static_cast<std::uint8_t>(common::wrap8(a) / angleHalving)};
    });
}

void buildFirstTunnelTables() {
    buildTables(firstTunnelCentreColumn, [](int col, int row) {
        // floor(100 * sqrt(s) / 111) exactly: the root of 100^2 * s, then the integer
        // division, so the pixels exactly 111 units out get 100 and not 99.
        const std::uint32_t scaled = isqrt(radiusPercent * radiusPercent * squaredRadius(col, row));
        const std::uint32_t d = tunnelNear + scaled / radiusPerDistance;
        const std::int32_t a = col == 0 ? centreColumnLeft : polarAngle(col, row, twoWrapsPerTurn);
        return Entries{common::wrap8(static_cast<std::int32_t>(d)), common::wrap8(a)};
    });
}

void buildSecondTunnelTables() {
    buildTables(rippleCentreColumn, [](int col, int row) {
        const std::uint32_t r = isqrt(squaredRadius(col, row));
        const std::int32_t d = static_cast<std::int32_t>(r) + ripple(r, secondTunnelRipple);
        const std::int32_t a = rippleAngle(col, row);
        return Entries{common::wrap8(d),
                       static_cast<std::uint8_t>(common::wrap8(a) / angleHalving)};
    });
}

}  // namespace effects
