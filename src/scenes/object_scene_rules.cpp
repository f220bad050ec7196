// The 3D scenes' rules: the row generator, the planar map coordinates, the
// distances and rocking angles, the darkening table and the overlap mask.
#include "scenes/object_scene_rules.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "common/int_rules.h"
#include "data/palette.h"

namespace scenes {

std::uint32_t randomSeed = 0;
RemapTable remapTable{};

namespace {

constexpr std::uint32_t randomMultiplier = 134775813;
constexpr int highWordShift = 32;

constexpr std::int32_t greetingsMapDivisor = 12;  // object units per texel of the planar map
constexpr std::int32_t greetingsMeanDistance = 1100;
constexpr std::int32_t greetingsSwing = 2;          // times the sine: +-512 units
constexpr std::int32_t greetingsRockDivisor = 128;  // amplitude 64 -> half the sine

constexpr std::int32_t finalMapDivisor = 40;
constexpr std::int32_t finalMapLift = 64;  // keeps the box's lower half off negative coordinates
constexpr std::int32_t panelMapDivisor = 60;
constexpr unsigned finalRockShift = 6;  // amplitude 127 -> almost twice the sine
constexpr std::int32_t crossLiftScale = 10;

constexpr int darkening = 5;  // the shadow keeps a fifth of the brightness
constexpr std::size_t coloursPerPalette = 256;
constexpr std::size_t componentsPerColour = 3;
constexpr int noDistanceYet = 255;  // above any real distance (at most 3 * 63)

}  // namespace

std::uint32_t randomBelow(std::uint32_t n) {
    randomSeed = randomSeed * randomMultiplier + 1u;  // unsigned: wraps modulo 2^32
    return static_cast<std::uint32_t>((static_cast<std::uint64_t>(randomSeed) * n) >>
                                      highWordShift);
}

MapCoord greetingsMapCoord(const render3d::Vec3& vertex) {
    const std::int32_t a = vertex.x / greetingsMapDivisor;
    const std::int32_t b = vertex.y / greetingsMapDivisor;
    const std::int32_t c = vertex.z / greetingsMapDivisor;
    return {common::wrapS16(common::add32(a, b)), common::wrapS16(common::add32(a, c))};
}

std::int16_t greetingsDistance(std::uint16_t spinAngle) {
    return static_cast<std::int16_t>(greetingsSwing * render3d::sineOf(spinAngle) +
                                     greetingsMeanDistance);
}

std::int16_t stepWobbleAmplitude(std::int16_t amplitude, std::uint16_t delta, std::int16_t limit) {
    const std::int32_t next = (amplitude + delta) & render3d::angleMask;
    return static_cast<std::int16_t>(next > limit ? limit : next);
}

std::int16_t greetingsRock(std::uint16_t wobblePhase, std::int16_t amplitude) {
    // Division, not a shift: the swing is symmetric, -246 gives -123 as 246 gives 123.
    return static_cast<std::int16_t>(render3d::sineOf(wobblePhase) * amplitude /
                                     greetingsRockDivisor);
}

void fillRemapTable(RemapTable& table, const video::Palette& palette) {
    for (std::size_t c = 0; c < coloursPerPalette; ++c) {
        const int r = palette[componentsPerColour * c] / darkening;
        const int g = palette[componentsPerColour * c + 1] / darkening;
        const int b = palette[componentsPerColour * c + 2] / darkening;
        std::size_t best = 1;
        int bestDistance = noDistanceYet;
        // Entry 0 is never a candidate: a darkened pixel must not vanish into the
        // colour that the darkening pass leaves alone.
        for (std::size_t j = 1; j < coloursPerPalette; ++j) {
            const int d = std::abs(r - palette[componentsPerColour * j]) +
                          std::abs(g - palette[componentsPerColour * j + 1]) +
                          std::abs(b - palette[componentsPerColour * j + 2]);
            if (d < bestDistance) {
                best = j;
                bestDistance = d;
            }
        }
        table[c] = static_cast<std::uint8_t>(best);
    }
}

void buildRemapTable() {
    fillRemapTable(remapTable, data::basePalette);
}

void brightenPalette(video::Palette& destination, const video::Palette& source) {
    for (std::size_t i = componentsPerColour; i < video::paletteBytes; ++i) {
        const int v = source[i] + twinBrighten;
        destination[i] =
            static_cast<std::uint8_t>(v > video::componentMax ? video::componentMax : v);
    }
}

std::int16_t twinRock(std::uint16_t twinPhase) {
    return static_cast<std::int16_t>(render3d::cosineOf(2 * twinPhase) / 2 +
                                     render3d::sineOf(twinPhase));
}

void makeOverlapMask(video::Block& first, const video::Block& second) {
    for (std::size_t i = 0; i < video::screenBytes; ++i)
        first[i] = overlapMask(first[i], second[i]);
}

void darkenMasked(video::Block& picture, const video::Block& mask) {
    // Most of the mask is 1 (no shadow): eight pixels whose mask bytes are all
    // non-zero are left as they are without looking at each.
    constexpr std::size_t group = sizeof(std::uint64_t);
    static_assert(video::screenBytes % group == 0);
    for (std::size_t i = 0; i < video::screenBytes; i += group) {
        std::uint64_t m;
        std::memcpy(&m, mask.data() + i, group);
        // Non-zero exactly when some byte of m is 0.
        constexpr std::uint64_t ones = 0x0101010101010101u, highs = 0x8080808080808080u;
        if (((m - ones) & ~m & highs) == 0) continue;
        for (std::size_t k = i; k < i + group; ++k) {
            picture[k] = darkenedPixel(picture[k], mask[k], remapTable);
        }
    }
}

MapCoord finalMapCoord(const render3d::Vec3& vertex) {
    const std::int32_t a = vertex.x / finalMapDivisor;
    const std::int32_t b = vertex.y / finalMapDivisor;
    const std::int32_t c = vertex.z / finalMapDivisor + finalMapLift;
    return {a + c, b + c};
}

MapCoord panelMapCoord(const render3d::Vec3& vertex) {
    return {vertex.x / panelMapDivisor, vertex.z / panelMapDivisor};
}

std::int16_t finalRock(std::uint16_t wobblePhase, std::int16_t amplitude) {
    return static_cast<std::int16_t>(
        common::sar32(render3d::sineOf(wobblePhase) * amplitude, finalRockShift));
}

std::int32_t crossLift(std::uint16_t liftPhase) {
    return crossLiftScale * render3d::sineOf(liftPhase);
}

}  // namespace scenes
