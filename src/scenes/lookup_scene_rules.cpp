// The per-pass rules of the lookup scenes: the title warp's scroll, the twist
// of the first tunnel, the scroll of the second, and the tunnels' palette step.
#include "scenes/lookup_scene_rules.h"

#include <cmath>
#include <numbers>

#include "common/int_rules.h"
#include "render3d/geometry.h"
#include "scenes/scene_fade.h"

namespace scenes {

namespace {

constexpr double titleRowSwing = 128.0;     // the warp's row part follows 128 sin theta
constexpr double titleColumnSwing = 256.0;  // and its column part 256 cos theta
constexpr std::int32_t rowStep = 256;       // one atlas row in a texture position
constexpr std::int32_t twistNumerator = 3;  // 3 * c / 128 rows per distance unit
constexpr unsigned twistShift = 7;          // the division by 128, as a floor
constexpr std::int32_t tunnelSineDivisor = 2;

}  // namespace

std::uint16_t titleWarpScroll(std::uint16_t warpAngle) {
    // The tables of the 3D renderer do not exist yet while the title runs, so the
    // two values are evaluated here; the casts cut toward zero.
    const double theta = warpAngle * std::numbers::pi / (render3d::angleSteps / 2.0);
    const auto s = static_cast<std::int32_t>(titleRowSwing * std::sin(theta));
    const auto c = static_cast<std::int32_t>(titleColumnSwing * std::cos(theta));
    return common::wrap16(common::add32(common::mul32(rowStep, s), c));
}

void fillTwistTable(std::array<std::uint8_t, effects::twistEntries>& table, std::int32_t cosine) {
    const std::int32_t factor = common::mul32(twistNumerator, cosine);
    for (std::size_t i = 0; i < table.size(); ++i) {
        // At most 3 * 256 * 255 in size: no overflow; the arithmetic shift floors,
        // and only the low byte (the row shift) is kept.
        const std::int32_t product = common::mul32(factor, static_cast<std::int32_t>(i));
        table[i] = common::wrap8(common::sar32(product, twistShift));
    }
}

std::uint16_t secondTunnelScroll(std::int32_t sine, std::int32_t cosine) {
    const std::int32_t s = common::div32(sine, tunnelSineDivisor);
    return common::wrap16(common::add32(common::mul32(rowStep, s), cosine));
}

std::uint16_t secondTunnelReversedScroll(std::int32_t sine, std::int32_t cosine) {
    const std::int32_t s = common::div32(sine, tunnelSineDivisor);
    return common::wrap16(common::sub32(common::mul32(rowStep, s), cosine));
}

void stepTunnelPalette(const driver::Refresh& now, video::Flash& flash,
                       std::uint16_t flashPosition) {
    flash.decay(now.delta);
    flash.fireAt(now.position, flashPosition);
    stepSceneFade(now, flashPosition, flashPosition, tunnelFadeOutRow);
    // faithful: the last pass keeps the colours of the pass before; the level is
    // reset for the next scene but not applied.
    if (now.position > flashPosition) video::fadeLevel = video::levelNone;
    flash.show(video::workPalette, video::auxPalette);
}

}  // namespace scenes
